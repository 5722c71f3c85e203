#pragma once
// The interface of the FFT module (FFTW, single precision), which the spectrum display's analyzer loads when it is
// first made (core/module_loader.h); the module is built from audio/bands/fft_module/.
#include <memory>

namespace pelko {

// A plan for forward real transforms of one size n: fill input(), execute(), read output().
class RealTransform
{
public:
    virtual ~RealTransform() = default;
    // n samples.
    virtual float *input() = 0;
    virtual void execute() = 0;
    // n/2 + 1 complex values of the plain DFT, as (real, imaginary) pairs.
    virtual const float *output() const = 0;
};

class FftModule
{
public:
    static constexpr const char *kModuleName = "fft";

    virtual ~FftModule() = default;
    // Nothing when the library cannot plan it. Plans may be made and dropped on any thread.
    virtual std::unique_ptr<RealTransform> plan(int n) = 0;
};

} // namespace pelko
