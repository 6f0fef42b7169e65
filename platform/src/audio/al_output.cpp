#include "audio/al_output.h"

#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstdio>

#include "zqplatform/base.h"
#include "zqplatform/window.h"

namespace zqaudio {
namespace {
AlOutput* g_output = nullptr;
int g_refs = 0;
constexpr int kMaxSources = 255;  // OpenAL Soft's default budget is 256
// The mixer stops after this long without a source in use: sounds that follow each other keep it
// running, and stopping it (which waits for its thread) happens rarely.
constexpr uint32_t kQuietMs = 1000;
// A one-shot is looked at a little after its end, when the mixer has played its tail.
constexpr uint32_t kEndMarginMs = 50;

void CALLBACK OnCheckTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (g_output) g_output->Check();
}
}  // namespace

AlBuffer::~AlBuffer() {
  if (id_ && AlOutput::Current() && AlOutput::Current()->HasDevice()) alDeleteBuffers(1, &id_);
}

AlOutput* AlOutput::Acquire() {
  if (!g_output) g_output = new AlOutput();
  ++g_refs;
  return g_output;
}

void AlOutput::ReleaseRef() {
  if (g_refs > 0 && --g_refs == 0) {
    delete g_output;
    g_output = nullptr;
  }
}

AlOutput* AlOutput::Current() { return g_output; }

AlOutput::AlOutput() {
  ALCdevice* dev = alcOpenDevice(nullptr);
  if (dev) {
    ALCcontext* ctx = alcCreateContext(dev, nullptr);
    if (ctx && alcMakeContextCurrent(ctx)) {
      device_ = dev;
      context_ = ctx;
      alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
      if (alcIsExtensionPresent(dev, "ALC_SOFT_pause_device")) {
        pause_ = reinterpret_cast<void (*)(void*)>(alcGetProcAddress(dev, "alcDevicePauseSOFT"));
        resume_ = reinterpret_cast<void (*)(void*)>(alcGetProcAddress(dev, "alcDeviceResumeSOFT"));
        if (!pause_ || !resume_) pause_ = resume_ = nullptr;
      }
      if (pause_) {  // a program that never sounds does not keep the mixer running
        quietSince_ = timeGetTime();
        Arm(kQuietMs);
      }
    } else {
      if (ctx) alcDestroyContext(ctx);
      alcCloseDevice(dev);
    }
  }
  if (!context_) std::fprintf(stderr, "audio: no output device, sounds run silent\n");
  zqAddActivationListener(&AlOutput::OnActivation, this);
}

AlOutput::~AlOutput() {
  zqRemoveActivationListener(&AlOutput::OnActivation, this);
  if (timer_) KillTimer(nullptr, timer_);
  if (context_) {
    if (!freeSources_.empty())
      alDeleteSources(static_cast<ALsizei>(freeSources_.size()), freeSources_.data());
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(static_cast<ALCdevice*>(device_));
  }
}

void AlOutput::OnActivation(void* ctx, int active) {
  auto* self = static_cast<AlOutput*>(ctx);
  if (self->appActive_ == (active != 0)) return;
  self->appActive_ = active != 0;
  for (Voice* v : self->voices_) v->RefreshGain();
}

std::shared_ptr<AlBuffer> AlOutput::MakeBuffer(const void* data, size_t bytes, int channels, int bits,
                                               uint32_t rate) {
  if (!context_ || bytes == 0) return nullptr;
  ALenum format = channels == 1 ? (bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16)
                                : (bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16);
  alGetError();
  ALuint id = 0;
  alGenBuffers(1, &id);
  if (alGetError() != AL_NO_ERROR) return nullptr;
  alBufferData(id, format, data, static_cast<ALsizei>(bytes), static_cast<ALsizei>(rate));
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &id);
    return nullptr;
  }
  return std::make_shared<AlBuffer>(id);
}

ALuint AlOutput::TakeSource() {
  if (!context_) return 0;
  if (paused_) {  // before the source starts, so nothing of it is lost
    resume_(device_);
    paused_ = false;
  }
  if (!freeSources_.empty()) {
    ALuint s = freeSources_.back();
    freeSources_.pop_back();
    return s;
  }
  if (liveSources_ >= kMaxSources) return 0;
  alGetError();
  ALuint s = 0;
  alGenSources(1, &s);
  if (alGetError() != AL_NO_ERROR) return 0;
  ++liveSources_;
  return s;
}

void AlOutput::GiveSource(ALuint source) {
  if (!source || !context_) return;
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, 0);
  freeSources_.push_back(source);
  if (pause_ && SourcesInUse() == 0) {
    quietSince_ = timeGetTime();
    Arm(kQuietMs);
  }
}

void AlOutput::WatchEnd(uint32_t ms) {
  if (pause_ && ms != Voice::kNoEnd) Arm(ms + kEndMarginMs);
}

void AlOutput::Arm(uint32_t ms) {
  const uint32_t due = timeGetTime() + ms;
  if (timer_ && static_cast<int32_t>(due - timerDue_) >= 0) return;  // an earlier look comes first
  UINT_PTR id = SetTimer(nullptr, timer_, ms, &OnCheckTimer);
  if (!id) return;  // no look then: the mixer keeps running, as without pausing
  timer_ = id;
  timerDue_ = due;
}

void AlOutput::Check() {
  if (timer_) KillTimer(nullptr, timer_);
  timer_ = 0;
  SyncVoices();
  const uint32_t now = timeGetTime();
  if (SourcesInUse() == 0) {
    const uint32_t quiet = now - quietSince_;
    if (quiet < kQuietMs) {
      Arm(kQuietMs - quiet);
    } else if (!paused_) {
      pause_(device_);
      paused_ = true;
    }
    return;
  }
  uint32_t next = Voice::kNoEnd;
  for (Voice* v : voices_) next = std::min(next, v->MsLeft(now));
  WatchEnd(next);  // loops only: their Stop gives the last source back
}

void AlOutput::AddVoice(Voice* v) { voices_.push_back(v); }

void AlOutput::RemoveVoice(Voice* v) {
  voices_.erase(std::remove(voices_.begin(), voices_.end(), v), voices_.end());
}

void AlOutput::SyncVoices() {
  // Sync never adds or removes voices, so a copy is not needed.
  for (Voice* v : voices_) v->Sync();
}

}  // namespace zqaudio
