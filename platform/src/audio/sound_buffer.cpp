// Secondary buffers. The play position is computed from the process clock, so the state a caller
// sees (playing, position, a one-shot that ended and rewound) is the same with or without an audio
// device, and on the manual clock of the tests. OpenAL renders what the state says.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/direct_sound_impl.h"
#include "zqplatform/base.h"

namespace zqaudio {

// Volume is in hundredths of a decibel, so the gain is 10^(volume/2000). For example, -1000 (-10
// dB) gives about 0.316, and 0 gives 1.0. At or below DSBVOLUME_MIN the result is exactly 0, so
// the bottom of the range is true silence rather than a tiny gain.
float VolumeToGain(LONG volume) {
  if (volume <= DSBVOLUME_MIN) return 0.0f;
  return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

// Accepts only plain PCM, mono or stereo, 8 or 16 bits, at a rate within the DSBFREQUENCY range.
// For example, stereo 16-bit passes only with nBlockAlign 4. nAvgBytesPerSec is not checked.
HRESULT CheckPcmFormat(const WAVEFORMATEX* wf) {
  if (!wf || wf->wFormatTag != WAVE_FORMAT_PCM) return DSERR_BADFORMAT;
  if (wf->nChannels != 1 && wf->nChannels != 2) return DSERR_BADFORMAT;
  if (wf->wBitsPerSample != 8 && wf->wBitsPerSample != 16) return DSERR_BADFORMAT;
  if (wf->nSamplesPerSec < DSBFREQUENCY_MIN || wf->nSamplesPerSec > DSBFREQUENCY_MAX) return DSERR_BADFORMAT;
  // For a format that passes, nBlockAlign is at least 1. PlayableBytes and the position arithmetic
  // both divide or step by it.
  if (wf->nBlockAlign != wf->nChannels * wf->wBitsPerSample / 8) return DSERR_BADFORMAT;
  return DS_OK;
}

SoundBuffer::SoundBuffer(std::shared_ptr<DeviceState> dev, DWORD flags, std::shared_ptr<SoundData> data)
    : dev_(std::move(dev)), data_(std::move(data)), flags_(flags) {
  // Registering lets the output call Sync, RefreshGain and MsLeft on this voice. Without an output
  // the buffer still keeps its play state from the clock.
  if (dev_->out) dev_->out->AddVoice(this);
}

// Besides handing back the source and unregistering, the buffer leaves the device's pending-3D
// list, so a later commit never visits a destroyed buffer.
SoundBuffer::~SoundBuffer() {
  StopSource();
  if (dev_->out) dev_->out->RemoveVoice(this);
  if (hasPending3d_) {
    auto& list = dev_->pending3d;
    // The pointer is in the list at most once, because SetPosition pushes it only while
    // hasPending3d_ is false.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

ULONG SoundBuffer::AddRef() { return ++refs_; }

// The 3D face forwards AddRef and Release here, so one count covers both interfaces. The
// destructor is private, so reaching zero here is the only way the object is destroyed.
ULONG SoundBuffer::Release() {
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT SoundBuffer::QueryInterface(REFIID iid, LPVOID* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Both buffer IDs return the same object. The 3D face is handed out only to buffers made with
  // DSBCAPS_CTRL3D. Whichever pointer is returned, the single shared count is raised once.
  if (SameGuid(iid, IID_IDirectSoundBuffer) || SameGuid(iid, IID_IDirectSoundBuffer8)) {
    *out = static_cast<IDirectSoundBuffer8*>(this);
  } else if (SameGuid(iid, IID_IDirectSound3DBuffer) && (flags_ & DSBCAPS_CTRL3D)) {
    *out = &face3d_;
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

// Derives the byte position from elapsed milliseconds as frames = ms * rate / 1000 and bytes =
// frames * nBlockAlign. Take 22050 Hz mono 16-bit (align 2), 44100 playable bytes, started at 0.
// After 500 ms: 11025 frames, byte 22050. After 1100 ms: byte 48510, so a one-shot reports ended
// and 0, while a loop reports 48510 % 44100 = 4410.
DWORD SoundBuffer::PositionNow(DWORD now, bool* ended) const {
  *ended = false;
  if (!playing_) return pos_;
  const WAVEFORMATEX& wf = data_->format;
  DWORD size = data_->PlayableBytes();
  // Subtracting in DWORD keeps the elapsed time right across a wrap of the millisecond clock.
  // Widening to 64 bits before multiplying by the rate keeps long plays from overflowing.
  uint64_t frames = static_cast<uint64_t>(static_cast<DWORD>(now - startTime_)) * wf.nSamplesPerSec / 1000;
  uint64_t p = startPos_ + frames * wf.nBlockAlign;
  if (p < size) return static_cast<DWORD>(p);
  if (!looping_) {
    *ended = true;
    return 0;
  }
  return static_cast<DWORD>(p % size);
}

// Turns a one-shot whose time has run out into a stopped buffer rewound to 0, and returns its
// source. The public getters call this first, so they report the end even if the mixer has not run
// yet.
void SoundBuffer::Sync() {
  if (!playing_) return;
  bool ended = false;
  PositionNow(timeGetTime(), &ended);
  if (ended) {  // a one-shot rewinds at its end
    playing_ = false;
    pos_ = 0;
    StopSource();
  }
}

// Returns the milliseconds until a one-shot finishes, rounded up. For example, 44100 bytes at
// 22050 Hz and align 2 from position 0 last 1000 ms, so after 300 ms the result is 700. Stopped
// buffers, loops, and buffers playing without a source return kNoEnd.
uint32_t SoundBuffer::MsLeft(uint32_t now) const {
  if (!playing_ || looping_ || !source_) return kNoEnd;
  const WAVEFORMATEX& wf = data_->format;
  const uint64_t frames = (data_->PlayableBytes() - startPos_) / wf.nBlockAlign;
  const uint64_t length = (frames * 1000 + wf.nSamplesPerSec - 1) / wf.nSamplesPerSec;
  const uint32_t played = now - startTime_;
  return played >= length ? 0 : static_cast<uint32_t>(length - played);
}

// Does nothing audible when there is no device, the upload fails, or no source is free. The
// clock-based state is set by the caller regardless, so such a buffer still reports playing and
// still ends on time.
void SoundBuffer::StartSource() {
  AlOutput* out = dev_->out;
  if (!out || !out->HasDevice()) return;
  // The upload lives in SoundData, which duplicates share. An Unlock on any of them marks it
  // dirty, and the next start of any of them uploads again.
  if (data_->dirty || !data_->al) {
    data_->al = out->MakeBuffer(data_->bytes.data(), data_->PlayableBytes(), data_->format.nChannels,
                                data_->format.wBitsPerSample, data_->format.nSamplesPerSec);
    data_->dirty = false;
  }
  if (!data_->al) return;
  source_ = out->TakeSource();
  if (!source_) return;  // out of voices: plays silently
  // Holding the uploaded buffer here keeps it alive while this source plays, even if a later start
  // of a duplicate replaces data_->al with a fresh upload.
  attached_ = data_->al;
  alSourcei(source_, AL_BUFFER, static_cast<ALint>(attached_->id()));
  alSourcei(source_, AL_LOOPING, looping_ ? AL_TRUE : AL_FALSE);
  alSourcei(source_, AL_BYTE_OFFSET, static_cast<ALint>(startPos_));
  Apply3DToSource();
  RefreshGain();
  alSourcePlay(source_);
}

// It can be called with no source held; then it only drops attached_.
void SoundBuffer::StopSource() {
  if (source_ && dev_->out) dev_->out->GiveSource(source_);
  source_ = 0;
  attached_.reset();
}

// A 3D buffer is placed in world space with z negated. For example, DirectSound (1, 2, 3) becomes
// OpenAL (1, 2, -3). Any other buffer sits at the listener's origin, listener-relative, so the
// listener's moves never pan it.
void SoundBuffer::Apply3DToSource() {
  if (!source_) return;
  if (flags_ & DSBCAPS_CTRL3D) {
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_FALSE);
    alSource3f(source_, AL_POSITION, pos3d_.x, pos3d_.y, -pos3d_.z);  // left- to right-handed
  } else {
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source_, AL_POSITION, 0, 0, 0);
  }
}

float SoundBuffer::CurrentGain() const {
  // With no output object, the buffer counts as audible. With one, an inactive application mutes
  // every buffer except those made with DSBCAPS_GLOBALFOCUS.
  bool audible = !dev_->out || dev_->out->AppActive() || (flags_ & DSBCAPS_GLOBALFOCUS);
  return audible ? VolumeToGain(volume_) : 0.0f;
}

void SoundBuffer::RefreshGain() {
  if (source_) alSourcef(source_, AL_GAIN, CurrentGain());
}

HRESULT SoundBuffer::GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) {
  // Syncing first means a one-shot past its end reports position 0 and a write cursor equal to it.
  Sync();
  bool ended = false;
  DWORD p = PositionNow(timeGetTime(), &ended);
  if (playCursor) *playCursor = p;
  if (writeCursor) {
    DWORD w = p;
    DWORD size = data_->PlayableBytes();
    if (playing_ && size) {  // the mixer reads about 10 ms ahead
      // 10 ms of whole frames: at 22050 Hz and align 4, that is 220 * 4 = 880 bytes past the play
      // cursor, wrapped by the playable size.
      DWORD ahead = data_->format.nSamplesPerSec / 100 * data_->format.nBlockAlign;
      w = static_cast<DWORD>((static_cast<uint64_t>(p) + ahead) % size);
    }
    *writeCursor = w;
  }
  return DS_OK;
}

HRESULT SoundBuffer::GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) {
  // A caller may pass only sizeWritten to learn the size. The size reported is always that of a
  // plain WAVEFORMATEX.
  if (!format && !sizeWritten) return DSERR_INVALIDPARAM;
  if (format) {
    if (sizeAllocated < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
    *format = data_->format;
  }
  if (sizeWritten) *sizeWritten = sizeof(WAVEFORMATEX);
  return DS_OK;
}

HRESULT SoundBuffer::GetVolume(LPLONG volume) {
  if (!volume) return DSERR_INVALIDPARAM;
  *volume = volume_;
  return DS_OK;
}

HRESULT SoundBuffer::GetStatus(LPDWORD status) {
  if (!status) return DSERR_INVALIDPARAM;
  Sync();
  *status = playing_ ? (DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0)) : 0;
  return DS_OK;
}

// Hands out pointers straight into the shared sample bytes, with no copy. A region past the end
// wraps into a second part at the start. For example, size 1000, offset 900, 300 bytes gives 100
// bytes at 900 and 200 at 0.
HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* audio1, LPDWORD bytes1, LPVOID* audio2,
                          LPDWORD bytes2, DWORD flags) {
  if (!audio1 || !bytes1) return DSERR_INVALIDPARAM;
  // This is the full byte size, not PlayableBytes, so a trailing partial frame can still be
  // written.
  const DWORD size = static_cast<DWORD>(data_->bytes.size());
  if (flags & DSBLOCK_ENTIREBUFFER) {
    offset = 0;
    bytes = size;
  } else if (flags & DSBLOCK_FROMWRITECURSOR) {
    GetCurrentPosition(nullptr, &offset);
  }
  // The check comes after the flags are applied, so locking the whole of an empty buffer fails
  // because its byte count is 0.
  if (bytes == 0 || bytes > size || offset >= size) return DSERR_INVALIDPARAM;
  uint8_t* base = data_->bytes.data();
  DWORD first = std::min(bytes, size - offset);
  *audio1 = base + offset;
  *bytes1 = first;
  if (first < bytes) {  // wraps to the start of the buffer
    if (!audio2 || !bytes2) return DSERR_INVALIDPARAM;
    *audio2 = base;
    *bytes2 = bytes - first;
  } else {
    if (audio2) *audio2 = nullptr;
    if (bytes2) *bytes2 = 0;
  }
  return DS_OK;
}

// Checks only that each pointer and count lie within the sample bytes. Marking dirty does not
// touch a source already playing, which keeps its earlier upload until the next StartSource.
HRESULT SoundBuffer::Unlock(LPVOID audio1, DWORD bytes1, LPVOID audio2, DWORD bytes2) {
  uint8_t* base = data_->bytes.data();
  uint8_t* end = base + data_->bytes.size();
  auto inside = [&](LPVOID p, DWORD n) {
    auto* b = static_cast<uint8_t*>(p);
    // A null pointer passes only with a count of 0.
    return !p ? n == 0 : (b >= base && b <= end && n <= static_cast<size_t>(end - b));
  };
  if (!audio1 || !inside(audio1, bytes1) || !inside(audio2, bytes2)) return DSERR_INVALIDPARAM;
  data_->dirty = true;  // uploaded again on the next Play
  return DS_OK;
}

HRESULT SoundBuffer::Play(DWORD reserved1, DWORD priority, DWORD flags) {
  if (reserved1 != 0) return DSERR_INVALIDPARAM;
  const bool loop = (flags & DSBPLAY_LOOPING) != 0;
  const DWORD now = timeGetTime();
  // Syncing before StartSource lets a new play reuse a source that a finished one-shot still held.
  if (dev_->out) dev_->out->SyncVoices();  // frees the voices of finished one-shots
  if (playing_) {
    // Playing an already playing buffer does nothing unless the loop flag changes.
    if (loop != looping_) {  // the newest flags win, from where it is now
      bool ended = false;
      // Rebasing the start at the current position and time keeps the clock-derived position
      // continuous, since PositionNow and MsLeft both measure from startTime_.
      startPos_ = PositionNow(now, &ended);
      startTime_ = now;
      looping_ = loop;
      if (source_) alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
      // After a switch to looping, MsLeft returns kNoEnd.
      if (dev_->out) dev_->out->WatchEnd(MsLeft(now));
    }
    return DS_OK;
  }
  playing_ = true;
  looping_ = loop;
  // A stopped buffer resumes at pos_. That is where Stop left it, or 0 after a one-shot ended.
  startPos_ = pos_;
  startTime_ = now;
  StartSource();
  if (dev_->out) dev_->out->WatchEnd(MsLeft(now));
  return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD newPosition) {
  // Syncing first makes an ended one-shot count as stopped, so the new position goes to pos_
  // instead of restarting the play.
  Sync();
  const DWORD align = data_->format.nBlockAlign;
  // The range check uses the unrounded value and then rounds down to a frame. For example, with
  // align 4, 1003 becomes 1000.
  if (newPosition >= data_->PlayableBytes()) return DSERR_INVALIDPARAM;
  newPosition -= newPosition % align;
  if (playing_) {
    startPos_ = newPosition;
    startTime_ = timeGetTime();
    if (source_) alSourcei(source_, AL_BYTE_OFFSET, static_cast<ALint>(newPosition));
    if (dev_->out) dev_->out->WatchEnd(MsLeft(startTime_));
  } else {
    pos_ = newPosition;
  }
  return DS_OK;
}

// Secondary buffers refuse format changes, so data_->format stays as it was.
HRESULT SoundBuffer::SetFormat(LPCWAVEFORMATEX) { return DSERR_INVALIDCALL; }

HRESULT SoundBuffer::SetVolume(LONG volume) {
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  volume_ = volume;
  RefreshGain();
  return DS_OK;
}

HRESULT SoundBuffer::Stop() {
  // A one-shot that has already ended was rewound by Sync, so Stop then leaves pos_ at 0.
  Sync();
  if (playing_) {
    bool ended = false;
    // The position is kept, so the next Play resumes from here.
    pos_ = PositionNow(timeGetTime(), &ended);
    playing_ = false;
    StopSource();
  }
  return DS_OK;
}

HRESULT SoundBuffer::Restore() { return DS_OK; }

// The duplicate shares the sample data and copies the volume and applied 3D position. It starts
// stopped at 0 with no pending 3D setting and its own count of 1.
SoundBuffer* SoundBuffer::Duplicate() {
  auto* dup = new SoundBuffer(dev_, flags_, data_);
  dup->volume_ = volume_;
  dup->pos3d_ = pos3d_;
  return dup;
}

// Reports the gain actually set on the OpenAL source. It returns -1 when the buffer is stopped,
// has no source, or the output is paused.
float SoundBuffer::SoundingGain() {
  Sync();
  if (!playing_ || !source_ || dev_->out->Paused()) return -1.0f;
  ALfloat gain = -1.0f;
  alGetSourcef(source_, AL_GAIN, &gain);
  return gain;
}

// Moves the deferred position into the applied one and pushes it to the source, if one is held.
void SoundBuffer::ApplyPending3D() {
  if (!hasPending3d_) return;
  pos3d_ = pending3d_;
  hasPending3d_ = false;
  Apply3DToSource();
}

// Reports the applied position in DirectSound axes, not any deferred one and not the negated
// OpenAL z.
HRESULT SoundBuffer::Face3D::GetPosition(DS3DVECTOR* position) {
  if (!position) return DSERR_INVALIDPARAM;
  *position = {owner_->pos3d_.x, owner_->pos3d_.y, owner_->pos3d_.z};
  return DS_OK;
}

// A deferred call overwrites any earlier deferred position and joins the device list once. An
// immediate call applies at once, but leaves any earlier deferred position to be applied at the
// next commit.
HRESULT SoundBuffer::Face3D::SetPosition(float x, float y, float z, DWORD apply) {
  if (apply == DS3D_DEFERRED) {
    owner_->pending3d_ = {x, y, z};
    if (!owner_->hasPending3d_) owner_->dev_->pending3d.push_back(owner_);
    owner_->hasPending3d_ = true;
  } else {
    owner_->pos3d_ = {x, y, z};
    owner_->Apply3DToSource();
  }
  return DS_OK;
}

}  // namespace zqaudio
