// The archive module: everything that calls libzip, built as a module of its own (see core/module_loader.h).
#include "export/library/archive_module.h"

#include <QFile>

#include <zip.h>

namespace pelko::archive_module_detail {

std::error_code zipErrorCode(zip_error_t *error)
{
    if (zip_error_system_type(error) == ZIP_ET_SYS && zip_error_code_system(error) != 0)
        return std::error_code(zip_error_code_system(error), std::generic_category());
    return std::make_error_code(std::errc::io_error);
}

std::error_code archiveError(zip_t *archive)
{
    return zipErrorCode(zip_get_error(archive));
}

// Adds one entry to the open archive; the error of the call that failed, none when it went in.
std::error_code add(zip_t *archive, const ArchiveModule::Entry &entry)
{
    if (entry.file.isEmpty())
        return zip_dir_add(archive, entry.name.constData(), ZIP_FL_ENC_UTF_8) < 0 ? archiveError(archive)
                                                                                 : std::error_code();
    // Read from disk only while the archive is written, one file at a time.
    zip_source_t *source = zip_source_file(archive, QFile::encodeName(entry.file).constData(), 0, -1);
    if (!source)
        return archiveError(archive);
    const zip_int64_t index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return archiveError(archive);
    }
    const zip_int32_t method = entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    if (zip_set_file_compression(archive, zip_uint64_t(index), method, 0) < 0)
        return archiveError(archive);
    return {};
}

// libzip's progress call: the share written so far, handed to the caller's function.
void reportProgress(zip_t *, double written, void *state)
{
    (*static_cast<const std::function<void(double)> *>(state))(written);
}

class Module final : public ArchiveModule
{
public:
    std::error_code writeZip(const QString &path, const QList<Entry> &entries,
                             const std::function<void(double)> &onProgress) override
    {
        int openError = 0;
        zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &openError);
        if (!archive) {
            zip_error_t error;
            zip_error_init_with_code(&error, openError);
            const std::error_code code = zipErrorCode(&error);
            zip_error_fini(&error);
            return code;
        }
        std::error_code failure;
        for (const Entry &entry : entries) {
            failure = add(archive, entry);
            if (failure)
                break;
        }
        if (failure) {
            zip_discard(archive);
            QFile::remove(path);
            return failure;
        }
        // The entries are read, deflated and written only now, in zip_close: most of an export's time.
        if (onProgress)
            zip_register_progress_callback_with_state(archive, 0.01, reportProgress, nullptr,
                                                      const_cast<std::function<void(double)> *>(&onProgress));
        if (zip_close(archive) < 0) {
            failure = archiveError(archive);
            zip_discard(archive);
            QFile::remove(path);
        } else if (onProgress) {
            // libzip tells the share in steps of the precision asked for, and its last may fall short of the end.
            onProgress(1.0);
        }
        return failure;
    }
};

} // namespace pelko::archive_module_detail

extern "C" Q_DECL_EXPORT void *pelko_module()
{
    static pelko::archive_module_detail::Module module;
    return static_cast<pelko::ArchiveModule *>(&module);
}
