/*
 * Finishes frames on a worker thread. The main thread takes a free drawing buffer from Buffer,
 * fills it, and passes it to Submit, which queues it as a job. Run pops each job, and Process
 * scales it down and straightens its alpha into m_Finished before writing it to the clip sinks or
 * the picture sink. A fixed pool of shared buffers shows through use counts which drawings are
 * still in flight. One mutex and condition variable guard the queue, the busy flag, the stop flag
 * and the first failure.
 */
#include "recorder/frame_pipeline.h"

#include <array>
#include <sys/mman.h>

namespace {

// Submit blocks once this many jobs are queued.
constexpr std::size_t kWaitingFrames = 2;
// The frames in flight (two waiting, one being written) and the one the main thread holds.
constexpr std::size_t kBuffers = kWaitingFrames + 2;

// value * 255 / alpha, rounded, for every value <= alpha.
const std::array<std::array<std::uint8_t, 256>, 256> &UnpremultiplyTable() {
  // Built once, on first use; a function-local static is initialised under the language's
  // thread-safety guarantee. make_unique zero-fills the table, so row 0 stays zero and fully
  // transparent pixels become black.
  static const auto table = [] {
    auto result = std::make_unique<std::array<std::array<std::uint8_t, 256>, 256>>();
    // Example: alpha 128 and value 64 give (16320 + 64) / 128 = 128. The min caps values above
    // alpha.
    for (int alpha = 1; alpha < 256; ++alpha)
      for (int value = 0; value < 256; ++value)
        (*result)[alpha][value] = static_cast<std::uint8_t>(std::min(255, (value * 255 + alpha / 2) / alpha));
    return result;
  }();
  return *table;
}

// A buffer of size bytes, made at once in huge pages where the kernel offers them: a 4K
// drawing takes 33 MB, and faulting it in 4 KiB pages costs more than a frame's drawing.
void Allocate(TPixels &pixels, std::size_t size) {
  // reserve fixes the final address before the advice is given, and the later resize stays within
  // capacity, so the advised range is where the pixels live.
  pixels.reserve(size);
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  std::uint8_t *const data = pixels.data();
  // skip is the distance from data to the next 2 MiB boundary, 0 if data is already aligned. Only
  // whole huge pages inside the buffer are advised, and a buffer reaching less than one page past
  // that boundary gets no advice.
  const std::size_t skip = (kHugePage - reinterpret_cast<std::uintptr_t>(data) % kHugePage) % kHugePage;
  if (size > skip + kHugePage)
    madvise(data + skip, (size - skip) / kHugePage * kHugePage, MADV_HUGEPAGE);
  pixels.resize(size);
}

} // namespace

void ScaleDown(const TPixels &drawing, int width, int height, int factor, TPixels &frame) {
  // One source row in bytes: the output width times factor pixels of 4 bytes.
  const auto stride = static_cast<std::size_t>(width) * factor * 4;
  frame.resize(static_cast<std::size_t>(width) * height * 4);
  if (factor == 2) {
    // The common case, a quarter of the work of the general loop below.
    for (int y = 0; y < height; ++y) {
      const std::uint8_t *top = drawing.data() + static_cast<std::size_t>(y) * 2 * stride;
      const std::uint8_t *bottom = top + stride;
      std::uint8_t *target = frame.data() + static_cast<std::size_t>(y) * width * 4;
      for (std::size_t i = 0; i < static_cast<std::size_t>(width) * 4; ++i) {
        // Byte i is channel i%4 of output pixel i/4, whose left source pixel starts at byte i/4*8
        // + i%4, and +4 is its right neighbour. For i = 5 these are bytes 9 and 13. Adding 2
        // rounds the mean of four to the nearest value.
        const std::size_t left = i / 4 * 8 + i % 4;
        target[i] = static_cast<std::uint8_t>((top[left] + top[left + 4] + bottom[left] + bottom[left + 4] + 2) / 4);
      }
    }
    return;
  }
  const int samples = factor * factor;
  // 32-bit sums hold up to factor*factor*255 per channel.
  std::vector<std::uint32_t> sums(static_cast<std::size_t>(width) * 4);
  for (int y = 0; y < height; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int row = 0; row < factor; ++row) {
      const std::uint8_t *source = drawing.data() + (static_cast<std::size_t>(y) * factor + row) * stride;
      for (int x = 0; x < width; ++x)
        for (int dx = 0; dx < factor; ++dx)
          for (int channel = 0; channel < 4; ++channel)
            sums[static_cast<std::size_t>(x) * 4 + channel] +=
                source[(static_cast<std::size_t>(x) * factor + dx) * 4 + channel];
    }
    std::uint8_t *target = frame.data() + static_cast<std::size_t>(y) * width * 4;
    // Adding half the sample count rounds to the nearest value: with factor 3, a sum of 1000 gives
    // (1000 + 4) / 9 = 111.
    for (std::size_t i = 0; i < sums.size(); ++i)
      target[i] = static_cast<std::uint8_t>((sums[i] + samples / 2) / samples);
  }
}

void Unpremultiply(TPixels &frame) {
  const auto &table = UnpremultiplyTable();
  for (std::size_t i = 0; i + 3 < frame.size(); i += 4) {
    const std::uint8_t alpha = frame[i + 3];
    // Dividing by an alpha of 255 changes nothing, so opaque pixels are skipped.
    if (alpha == 255)
      continue;
    const auto &divide = table[alpha];
    frame[i] = divide[frame[i]];
    frame[i + 1] = divide[frame[i + 1]];
    frame[i + 2] = divide[frame[i + 2]];
  }
}

TFramePipeline::TFramePipeline(const TPipelineSettings &settings, std::vector<TFrameSink *> clips, TFrameSink *pictures)
    : m_Settings(settings), m_Clips(std::move(clips)), m_Pictures(pictures) {
  // Each pool buffer holds a whole drawing at the drawn size, before any scaling down.
  const auto drawn = static_cast<std::size_t>(settings.Width) * static_cast<std::size_t>(settings.Height) * 4;
  for (std::size_t i = 0; i < kBuffers; ++i) {
    m_Buffers.push_back(std::make_shared<TPixels>());
    Allocate(*m_Buffers.back(), drawn);
  }
  // m_Finished is needed only when Process changes the pixels; otherwise frames go to the sinks
  // straight from the drawing buffer.
  if (settings.Supersample > 1 || (settings.Alpha && !settings.Premultiplied))
    Allocate(m_Finished, drawn / (static_cast<std::size_t>(settings.Supersample) * settings.Supersample));
  m_Thread = std::thread([this] { Run(); });
}

TFramePipeline::~TFramePipeline() {
  {
    // Queued jobs are dropped, not written: a pipeline destroyed without Finish loses them.
    const std::lock_guard lock(m_Mutex);
    m_Stopping = true;
    m_Jobs.clear();
  }
  m_Changed.notify_all();
  if (m_Thread.joinable())
    m_Thread.join();
}

std::shared_ptr<TPixels> TFramePipeline::Buffer() {
  std::unique_lock lock(m_Mutex);
  for (;;) {
    // A failure on the worker is raised before a buffer is handed out, and again after each wake.
    RaiseFailure();
    // A buffer that only this pipeline holds is in no frame.
    for (const auto &buffer : m_Buffers)
      if (buffer.use_count() == 1)
        return buffer;
    // Run notifies after it releases a drawing, which may free a buffer.
    m_Changed.wait(lock);
  }
}

void TFramePipeline::Submit(std::shared_ptr<const TPixels> drawing, int number, bool toClips) {
  std::unique_lock lock(m_Mutex);
  // A failure also ends the wait, so the main thread does not block forever on a worker that has
  // stopped.
  m_Changed.wait(lock, [this] { return m_Jobs.size() < kWaitingFrames || m_Failure; });
  RaiseFailure();
  m_Jobs.push_back({std::move(drawing), number, toClips});
  lock.unlock();
  m_Changed.notify_all();
}

void TFramePipeline::Finish() {
  {
    std::unique_lock lock(m_Mutex);
    // m_Busy covers the job Run has popped but not finished. Without it, an empty queue would let
    // Finish run while the last frame is still being written.
    m_Changed.wait(lock, [this] { return (m_Jobs.empty() && !m_Busy) || m_Failure; });
    RaiseFailure();
  }
  // The sinks are finished on the main thread, outside the lock, once the worker is idle.
  for (TFrameSink *clip : m_Clips)
    clip->Finish();
  if (m_Pictures)
    m_Pictures->Finish();
}

void TFramePipeline::RaiseFailure() {
  if (m_Failure)
    std::rethrow_exception(m_Failure);
}

void TFramePipeline::Run() {
  std::unique_lock lock(m_Mutex);
  for (;;) {
    m_Changed.wait(lock, [this] { return m_Stopping || !m_Jobs.empty(); });
    if (m_Stopping)
      return;
    // The job leaves the queue before it is processed, so Submit can queue another meanwhile;
    // m_Busy keeps Finish waiting until it is done.
    TJob job = std::move(m_Jobs.front());
    m_Jobs.pop_front();
    m_Busy = true;
    // Process runs unlocked, so the main thread can take buffers and submit frames while it works.
    lock.unlock();
    m_Changed.notify_all();
    std::exception_ptr failure;
    try {
      Process(job);
    } catch (...) {
      failure = std::current_exception();
    }
    // The drawing goes back to the pool before anyone hears of it.
    job.Drawing.reset();
    lock.lock();
    m_Busy = false;
    // Only the first failure is kept, and pending jobs are dropped so that no later frame reaches
    // a sink. The thread then ends, and every later call on the main thread raises the failure.
    if (failure) {
      m_Failure = failure;
      m_Jobs.clear();
    }
    m_Changed.notify_all();
    if (m_Failure)
      return;
  }
}

void TFramePipeline::Process(const TJob &job) {
  const TStopwatch convert;
  const TPipelineSettings &s = m_Settings;
  const TPixels *pixels = job.Drawing.get();
  const bool straighten = s.Alpha && !s.Premultiplied;
  if (s.Supersample > 1) {
    ScaleDown(*job.Drawing, s.Width / s.Supersample, s.Height / s.Supersample, s.Supersample, m_Finished);
    pixels = &m_Finished;
  } else if (straighten) {
    // Straightening works on a copy, which leaves the drawing buffer unchanged.
    m_Finished = *job.Drawing;
    pixels = &m_Finished;
  }
  if (straighten)
    Unpremultiply(m_Finished);
  // The time is taken before the sinks run, so only scaling and straightening are counted.
  m_ConvertSeconds += convert.Seconds();
  TFrame frame;
  frame.Width = s.Width / s.Supersample;
  frame.Height = s.Height / s.Supersample;
  // A span views the pixels without copying them. The drawing goes back to the pool, and
  // m_Finished is reused, once Process returns.
  frame.Pixels = *pixels;
  frame.Number = job.Number;
  // Picture jobs go only to the picture sink, and clip jobs go to every clip sink.
  if (!job.ToClips) {
    m_Pictures->Write(frame);
    return;
  }
  for (TFrameSink *clip : m_Clips)
    clip->Write(frame);
}
