/*
 * Follows the file's own tables: header, section headers, the dynamic section, then the string
 * table that section links to. Ranges are checked against the file's size before they are read,
 * and one that lies outside gives nothing. A file without a dynamic section gives an empty list
 * instead.
 */
#pragma once
// The shared libraries an ELF file asks the dynamic linker for.
#include <QFile>
#include <QString>
#include <QStringList>
#include <elf.h>
#include <optional>

namespace pelko::test {

// The DT_NEEDED names of a 64-bit little-endian ELF file, read from its dynamic section; nothing when the file is
// not one.
inline std::optional<QStringList> neededLibraries(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // Subtracting after the first test avoids a sum that could overflow: in 100 bytes, offset 90
    // with size 20 fails because 20 > 10.
    const auto fits = [&bytes](quint64 offset, quint64 size) { return offset <= quint64(bytes.size()) && size <= quint64(bytes.size()) - offset; };
    if (!fits(0, sizeof(Elf64_Ehdr)) || !bytes.startsWith(ELFMAG) || bytes[EI_CLASS] != ELFCLASS64
        || bytes[EI_DATA] != ELFDATA2LSB)
        return std::nullopt;
    const auto *header = reinterpret_cast<const Elf64_Ehdr *>(bytes.constData());
    // The table is indexed as an array of Elf64_Shdr below, so its entry size must match exactly.
    if (header->e_shentsize != sizeof(Elf64_Shdr) || !fits(header->e_shoff, quint64(header->e_shnum) * sizeof(Elf64_Shdr)))
        return std::nullopt;
    const auto *sections = reinterpret_cast<const Elf64_Shdr *>(bytes.constData() + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i) {
        const Elf64_Shdr &dynamic = sections[i];
        if (dynamic.sh_type != SHT_DYNAMIC || dynamic.sh_link >= header->e_shnum)
            continue;
        const Elf64_Shdr &strings = sections[dynamic.sh_link];
        if (!fits(dynamic.sh_offset, dynamic.sh_size) || !fits(strings.sh_offset, strings.sh_size))
            return std::nullopt;
        QStringList names;
        const auto *entries = reinterpret_cast<const Elf64_Dyn *>(bytes.constData() + dynamic.sh_offset);
        for (quint64 e = 0; e < dynamic.sh_size / sizeof(Elf64_Dyn) && entries[e].d_tag != DT_NULL; ++e) {
            if (entries[e].d_tag != DT_NEEDED || entries[e].d_un.d_val >= strings.sh_size)
                continue;
            const char *name = bytes.constData() + strings.sh_offset + entries[e].d_un.d_val;
            // The length is bounded by what is left of the string table, in case the name has no
            // terminating zero.
            names.append(QString::fromLatin1(name, qstrnlen(name, strings.sh_size - entries[e].d_un.d_val)));
        }
        return names;
    }
    return QStringList{};
}

} // namespace pelko::test
