// Shared arithmetic of the designs: limits that keep any parameter value buildable, analog
// prototype poles, the band transformations and the bilinear transform.
//
// Analog frequencies are pre-warped: a digital frequency f at sample rate fs corresponds to
// the analog frequency tan(pi f / fs), and the bilinear transform z = (1 + s) / (1 - s) maps
// it back exactly, so each response edge lands where the parameter puts it.
#pragma once

#include <complex>

namespace Dsp::DesignMath {

using Complex = std::complex<double>;

// Lowest and highest design frequency as a fraction of the sample rate. Closer to Nyquist a
// section's poles crowd its zeros at z = -1: the response hardly changes (21.6 kHz instead of
// 22 kHz at 44.1 kHz), but the hidden resonance rings up whenever the coefficients move.
inline constexpr double kMinNormalised = 1e-5;
inline constexpr double kMaxNormalised = 0.49;
// The same for band edges; the low limit (8.8 Hz at 44.1 kHz) keeps a wide band from putting
// a section almost onto its zeros at DC.
inline constexpr double kMinEdge = 2e-4;
inline constexpr double kMaxEdge = 0.49;

// v limited to [lo, hi]; NaN gives lo.
double Limit(double v, double lo, double hi);
// A usable sample rate: a rate that is not positive (or NaN) counts as 44100 Hz.
double SafeSampleRate(double hz);
// hz / sampleRate limited to [kMinNormalised, kMaxNormalised].
double Normalised(double hz, double sampleRate);
// The integer order nearest to value, limited to [1, maxOrder].
int SafeOrder(double value, int maxOrder);

// Pre-warped analog frequency of a normalised digital frequency.
double Prewarp(double normalised);
// Digital root of an analog root.
Complex Bilinear(Complex s);

// Poles of the unit-cutoff low-pass prototype with Butterworth pattern stretched by
// sigma (real parts) and omega (imaginary parts): the (order + 1) / 2 poles with imaginary
// part >= 0, the real one last for odd orders. Butterworth: sigma = omega = 1.
void PrototypePoles(int order, double sigma, double omega, Complex* poles);

// The two analog roots that the low-pass-to-band-pass substitution s -> (s^2 + w0^2) / (B s)
// makes of the prototype root p: roots of s^2 - p B s + w0^2.
void BandPassRoots(Complex p, double bandwidth, double centre, Complex& r1, Complex& r2);
// Same for the band-stop substitution s -> B s / (s^2 + w0^2): roots of s^2 - (B/p) s + w0^2.
void BandStopRoots(Complex p, double bandwidth, double centre, Complex& r1, Complex& r2);

// Pre-warped band edges from a centre and a width in Hz (edges at centre -/+ width / 2,
// limited to [kMinEdge, kMaxEdge] and kept apart).
void BandEdges(double centreHz, double widthHz, double sampleRate, double& low, double& high);

}  // namespace Dsp::DesignMath
