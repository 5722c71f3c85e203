// The FFT module: everything that calls FFTW, built as a module of its own (see core/module_loader.h).
#include "audio/bands/fft_module.h"

#include <QMutex>
#include <QMutexLocker>
#include <fftw3.h>

namespace pelko::fft_module_detail {

// FFTW's planner is not thread-safe: every plan is made and destroyed under this one lock.
QMutex &plannerLock()
{
    static QMutex lock;
    return lock;
}

class Transform final : public RealTransform
{
public:
    ~Transform() override
    {
        const QMutexLocker locker(&plannerLock());
        if (m_plan)
            fftwf_destroy_plan(m_plan);
        fftwf_free(m_input);
        fftwf_free(m_output);
    }

    bool make(int n)
    {
        const QMutexLocker locker(&plannerLock());
        m_input = fftwf_alloc_real(size_t(n));
        m_output = fftwf_alloc_complex(size_t(n / 2 + 1));
        // Estimating, not measuring: the plan is made on the main thread when the spectrum starts.
        if (m_input && m_output)
            m_plan = fftwf_plan_dft_r2c_1d(n, m_input, m_output, FFTW_ESTIMATE);
        return m_plan != nullptr;
    }

    float *input() override { return m_input; }
    void execute() override { fftwf_execute(m_plan); }
    const float *output() const override { return reinterpret_cast<const float *>(m_output); }

private:
    float *m_input = nullptr;
    fftwf_complex *m_output = nullptr;
    fftwf_plan m_plan = nullptr;
};

class Module final : public FftModule
{
public:
    std::unique_ptr<RealTransform> plan(int n) override
    {
        auto transform = std::make_unique<Transform>();
        // A failed plan is dropped outside the lock: its clean-up takes the lock again.
        if (!transform->make(n))
            return nullptr;
        return transform;
    }
};

} // namespace pelko::fft_module_detail

extern "C" Q_DECL_EXPORT void *pelko_module()
{
    static pelko::fft_module_detail::Module module;
    return static_cast<pelko::FftModule *>(&module);
}
