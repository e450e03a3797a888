// Game time. Scaled time stops at time scale 0; real time always runs. In a physics step (and in a
// sequence resumed after one) deltaTime() is the fixed step.
#pragma once

namespace gloam {

class Clock {
  public:
    static constexpr float kFixedStep = 0.02f;

    float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    // Scaled game time since the application started.
    float time() const { return static_cast<float>(inFixedStep_ ? fixedTime_ : time_); }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    long long frameCount() const { return frameCount_; }

    // Engine side.
    void beginFrame(float realDt) {
        unscaledDeltaTime_ = realDt;
        unscaledTime_ += realDt;
        deltaTime_ = realDt * timeScale_;
        time_ += deltaTime_;
        ++frameCount_;
    }
    void setInFixedStep(bool v) { inFixedStep_ = v; }
    void advanceFixedTime() { fixedTime_ += fixedDeltaTime_; }
    // Frame times at full precision, for the engine's own bookkeeping.
    double scaledFrameTime() const { return time_; }
    double unscaledFrameTime() const { return unscaledTime_; }

  private:
    float deltaTime_ = 0, unscaledDeltaTime_ = 0, fixedDeltaTime_ = kFixedStep;
    double time_ = 0, unscaledTime_ = 0, fixedTime_ = 0;
    float timeScale_ = 1;
    long long frameCount_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace gloam
