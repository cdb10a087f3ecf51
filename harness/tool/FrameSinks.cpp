/*
 * Turns rendered frames into a PNG, a folder of numbered PNGs, a GIF or MP4, or a contact sheet.
 * The two factories at the end build the sinks; each sink then takes frames through Add and builds
 * its result under a hidden name beside the final one. CommitAll finishes all sinks before it
 * publishes the first, and takes back the earlier ones if a later one cannot be published.
 * Replaced outputs stay under their own hidden names until the sinks are destroyed, so the sinks
 * must outlive any need to undo.
 */
#include "FrameSinks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "media/ImageIo.h"
#include "media/VideoIo.h"

namespace qstool {

namespace fs = std::filesystem;
using harness::Image;

namespace {

// The hidden names a result is written under until it is complete, and an
// output it replaces waits under until the whole render is committed.
fs::path HiddenPath(const std::string& finalPath, const char* suffix) {
  const fs::path p(finalPath);
  // out/look.png with .partial becomes out/.look.png.partial. Staying in the same folder lets the
  // later move be a plain rename, which cannot cross file systems.
  return p.parent_path() / ("." + p.filename().string() + suffix);
}

bool EnsureParentFolder(const std::string& path, std::string* whyNot) {
  const fs::path parent = fs::path(path).parent_path();
  // A bare file name goes into the current folder, so there is nothing to create.
  if (parent.empty()) return true;
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) {
    *whyNot = "cannot create folder " + parent.string() + ": " + ec.message();
    return false;
  }
  return true;
}

bool Move(const fs::path& from, const fs::path& to, std::string* whyNot) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) {
    *whyNot = "cannot move " + from.string() + " to " + to.string() + ": " + ec.message();
    return false;
  }
  return true;
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  // Looks at the link itself: a link that points nowhere is still an entry that a rename would
  // replace, so it has to count as existing.
  return fs::exists(fs::symlink_status(p, ec));
}

Image Background(const SinkSettings& s, int width, int height) {
  if (s.checkerBackground) {
    // The squares grow with the picture: a height of 1080 gives 45 pixels, while 72 would give 3
    // and is raised to 4.
    const int cell = std::max(4, height / 24);
    return harness::Checkerboard(width, height, cell, {92, 92, 92}, {64, 64, 64});
  }
  return harness::SolidOpaque(width, height, s.background);
}

// A result written under its hidden staged name and moved into place only
// when every output is complete; an unfinished one is deleted, so no partial
// output is ever left looking complete.
class StagedSink : public FrameSink {
 public:
  explicit StagedSink(std::string path)
      : path_(std::move(path)), staged_(HiddenPath(path_, ".partial")), previous_(HiddenPath(path_, ".previous")) {}
  // Whatever is left under the hidden names is either unfinished or an
  // output the render replaced.
  ~StagedSink() override {
    // Errors are dropped because a destructor has nowhere to report them. After a successful
    // Publish the staged name is gone, and what goes here is the replaced output.
    std::error_code ec;
    fs::remove_all(staged_, ec);
    fs::remove_all(previous_, ec);
  }
  const std::string& Path() const override { return path_; }

  bool Publish(std::string* whyNot) override {
    std::error_code ec;
    // Kept for Unpublish, which must know whether there is an older output to bring back.
    replaced_ = Exists(path_);
    if (replaced_ && fs::is_directory(path_, ec)) {
      *whyNot = "cannot write " + path_ + ": a folder of that name is in the way";
      return false;
    }
    // The old output steps aside instead of being overwritten, so that it can return if this move
    // or a later sink fails.
    if (replaced_ && !Move(path_, previous_, whyNot)) return false;
    if (!Move(staged_, path_, whyNot)) {
      if (replaced_) fs::rename(previous_, path_, ec);
      return false;
    }
    published_ = true;
    return true;
  }
  void Unpublish() override {
    if (!published_) return;
    std::error_code ec;
    // Ours leaves first to free the name for the old output. Back under its staged name, it is
    // deleted with the sink.
    fs::rename(path_, staged_, ec);
    if (replaced_) fs::rename(previous_, path_, ec);
    published_ = false;
  }

 protected:
  // Must stay declared before staged_ and previous_: members are initialised in declaration order,
  // and both are built from it.
  std::string path_;
  fs::path staged_, previous_;
  bool published_ = false, replaced_ = false;
};

// --- one PNG: the last frame, alpha kept ------------------------------------------

class PngSink : public StagedSink {
 public:
  using StagedSink::StagedSink;
  bool Add(const Image& frame, int, std::string*) override {
    // Each frame replaces the one before, so only the last is left for Finish to write.
    last_ = frame;
    return true;
  }
  bool Finish(std::string* whyNot) override {
    return harness::WritePng(staged_.string(), harness::Straightened(last_), whyNot);
  }

 private:
  Image last_;
};

// --- a folder of numbered PNGs ----------------------------------------------------------

class SequenceSink : public StagedSink {
 public:
  using StagedSink::StagedSink;
  bool Start(std::string* whyNot) {
    std::error_code ec;
    // Frames left here by an interrupted run would otherwise be published along with the new ones.
    fs::remove_all(staged_, ec);
    fs::create_directories(staged_, ec);
    if (ec) *whyNot = "cannot create folder " + staged_.string() + ": " + ec.message();
    return !ec;
  }
  bool Add(const Image& frame, int index, std::string* whyNot) override {
    char name[32];
    // Index 7 gives frame_00007.png. IsFrameName recognises this pattern, so the two must change
    // together.
    std::snprintf(name, sizeof name, "frame_%05d.png", index);
    return harness::WritePng((staged_ / name).string(), harness::Straightened(frame), whyNot);
  }
  bool Finish(std::string*) override { return true; }

  // A new folder is moved into place whole. An existing folder keeps its
  // other files, but its frames are replaced as one: ours take the place of
  // all of theirs (an older, longer render's frames beyond ours included),
  // which wait aside until the render is committed.
  bool Publish(std::string* whyNot) override {
    std::error_code ec;
    if (!Exists(path_)) return StagedSink::Publish(whyNot);
    if (!fs::is_directory(path_, ec)) {
      *whyNot = "cannot write frames into " + path_ + ": it is not a folder";
      return false;
    }
    // When merging, previous_ is a folder that holds single replaced frames, not the whole old
    // output.
    fs::create_directories(previous_, ec);
    std::vector<fs::path> frames;
    // The names are listed before anything moves, so the renames below do not disturb a folder
    // while it is being read.
    for (fs::directory_iterator it(staged_, ec), end; !ec && it != end; it.increment(ec)) frames.push_back(it->path());
    if (ec) {
      *whyNot = "cannot list " + staged_.string() + ": " + ec.message();
      return false;
    }
    // If the folder holds frames 0 to 99 and ours are 0 to 49, then 50 to 99 are stale. Files not
    // named like frames are left alone.
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec))
      if (IsFrameName(it->path().filename().string()) && !Exists(staged_ / it->path().filename()))
        stale.push_back(it->path().filename());
    if (ec) {
      *whyNot = "cannot list " + path_ + ": " + ec.message();
      return false;
    }
    // Set before the first move, so that Unpublish takes the frame-by-frame way back even from a
    // merge that stopped halfway.
    merged_ = true;
    for (const auto& name : stale) {
      aside_.push_back(name);
      if (!Move(fs::path(path_) / name, previous_ / name, whyNot)) {
        Unpublish();
        return false;
      }
    }
    for (const auto& frame : frames) {
      const fs::path name = frame.filename(), target = fs::path(path_) / name;
      moved_.push_back(name);
      if ((Exists(target) && !Move(target, previous_ / name, whyNot)) || !Move(frame, target, whyNot)) {
        Unpublish();
        return false;
      }
    }
    published_ = true;
    return true;
  }
  void Unpublish() override {
    // A folder that was moved into place whole goes back whole, through the base class.
    if (!merged_) return StagedSink::Unpublish();
    std::error_code ec;
    for (const auto& name : moved_) {
      fs::rename(fs::path(path_) / name, staged_ / name, ec);
      if (Exists(previous_ / name)) fs::rename(previous_ / name, fs::path(path_) / name, ec);
    }
    for (const auto& name : aside_) fs::rename(previous_ / name, fs::path(path_) / name, ec);
    // With the lists and flags cleared, a second call finds nothing to undo.
    moved_.clear();
    aside_.clear();
    merged_ = published_ = false;
  }

 private:
  static bool IsFrameName(const std::string& name) {
    // In frame_00042.png the prefix, digits and extension make 6 + 5 + 4 = 15 characters, and the
    // first non-digit from position 6 is the dot at 11.
    return name.size() == 15 && name.rfind("frame_", 0) == 0 && name.compare(11, 4, ".png") == 0 &&
           name.find_first_not_of("0123456789", 6) == 11;
  }
  bool merged_ = false;
  std::vector<fs::path> moved_, aside_;  // ours moved in; theirs with no counterpart moved aside
};

// --- GIF or MP4 through ffmpeg -------------------------------------------------------------

class VideoSink : public StagedSink {
 public:
  VideoSink(std::string path, const SinkSettings& s) : StagedSink(std::move(path)), settings_(s) {}
  // ffmpeg lets go of the staged file before the base class deletes it.
  ~VideoSink() override { writer_.reset(); }
  bool Start(harness::VideoFormat format, std::string* whyNot) {
    background_ = Background(settings_, settings_.width, settings_.height);
    // The staged name ends in .partial, which does not tell the format, so it is passed along. Add
    // and Finish need this call to have succeeded.
    writer_ = harness::VideoWriter::Open(staged_.string(), format, settings_.width, settings_.height,
                                         settings_.fps, whyNot);
    return writer_ != nullptr;
  }
  bool Add(const Image& frame, int, std::string* whyNot) override {
    if (writer_->Write(harness::Over(frame, background_))) return true;
    *whyNot = "ffmpeg stopped accepting frames for " + path_;
    return false;
  }
  bool Finish(std::string* whyNot) override {
    const bool encoded = writer_->Finish(whyNot);
    // Releases the file before Publish renames it. No frame can be added after this.
    writer_.reset();
    return encoded;
  }

 private:
  SinkSettings settings_;
  Image background_;
  std::unique_ptr<harness::VideoWriter> writer_;
};

// --- contact sheet: evenly spaced frames in a grid ---------------------------------------

class ContactSheetSink : public StagedSink {
 public:
  static constexpr int kMaxFrames = 12;
  static constexpr int kColumns = 4;
  static constexpr int kGap = 4;

  ContactSheetSink(std::string path, const SinkSettings& s) : StagedSink(std::move(path)) {
    // Up to 12 frames, spread from first to last: 100 frames give k * 99 / 11, so 0, 9, 18 and on
    // to 99. A single pick is handled apart because n - 1 would divide by zero.
    const int n = std::min(kMaxFrames, std::max(1, s.frameCount));
    for (int k = 0; k < n; ++k)
      picks_.push_back(n == 1 ? 0 : static_cast<int>(std::lround(k * (s.frameCount - 1.0) / (n - 1))));
    // Thumbnails are never enlarged: 1920x1080 becomes 320x180, and a picture narrower than 320
    // keeps its size. The height stays at least 1 for very wide pictures.
    thumbWidth_ = std::min(320, s.width);
    thumbHeight_ = std::max(1, static_cast<int>(std::lround(thumbWidth_ * double(s.height) / s.width)));
    background_ = Background(s, thumbWidth_, thumbHeight_);
  }
  bool Add(const Image& frame, int index, std::string*) override {
    // Only the picked frames are kept, already shrunk, so memory does not grow with the length of
    // the render.
    if (std::find(picks_.begin(), picks_.end(), index) != picks_.end())
      thumbs_.push_back(harness::Over(harness::Resized(frame, thumbWidth_, thumbHeight_), background_));
    return true;
  }
  bool Finish(std::string* whyNot) override {
    // Counts the thumbnails that arrived, which are fewer than the picks if the render ended
    // early.
    const int n = static_cast<int>(thumbs_.size());
    if (n == 0) {
      *whyNot = "no frames for the contact sheet";
      return false;
    }
    // Rows round up: 5 thumbnails take 4 columns and (5 + 3) / 4 = 2 rows. At 320x180 the sheet is
    // then 4 + 4 * 324 = 1300 by 4 + 2 * 184 = 372.
    const int cols = std::min(kColumns, n), rows = (n + cols - 1) / cols;
    Image sheet = harness::SolidOpaque(kGap + cols * (thumbWidth_ + kGap), kGap + rows * (thumbHeight_ + kGap),
                                       {24, 24, 24});
    // Filled row by row: thumbnail 5 lands in column 1, row 1, at 328, 188 for 320x180 thumbnails.
    for (int i = 0; i < n; ++i)
      harness::Paste(sheet, thumbs_[i], kGap + (i % cols) * (thumbWidth_ + kGap),
                     kGap + (i / cols) * (thumbHeight_ + kGap));
    return harness::WritePng(staged_.string(), sheet, whyNot);
  }

 private:
  std::vector<int> picks_;
  std::vector<Image> thumbs_;
  int thumbWidth_ = 0, thumbHeight_ = 0;
  Image background_;
};

}  // namespace

bool CommitAll(const std::vector<std::unique_ptr<FrameSink>>& sinks, std::string* whyNot) {
  // Encoding and writing errors show up here, while no final name has been touched yet.
  for (const auto& sink : sinks)
    if (!sink->Finish(whyNot)) return false;
  for (std::size_t i = 0; i < sinks.size(); ++i) {
    // If sink 2 fails, sinks 1 and 0 are taken back in that order; the failing sink itself is not
    // called again.
    if (sinks[i]->Publish(whyNot)) continue;
    while (i-- > 0) sinks[i]->Unpublish();
    return false;
  }
  return true;
}

std::unique_ptr<FrameSink> MakeOutputSink(const OutputRequest& request, const SinkSettings& settings,
                                          std::string* whyNot) {
  if (!EnsureParentFolder(request.path, whyNot)) return nullptr;
  switch (request.kind) {
    case OutputKind::kPng: return std::make_unique<PngSink>(request.path);
    case OutputKind::kPngSequence: {
      auto sink = std::make_unique<SequenceSink>(request.path);
      // Dropping the sink here also deletes whatever Start left under the staged name.
      if (!sink->Start(whyNot)) return nullptr;
      return sink;
    }
    case OutputKind::kGif:
    case OutputKind::kMp4: {
      auto sink = std::make_unique<VideoSink>(request.path, settings);
      const auto format = request.kind == OutputKind::kGif ? harness::VideoFormat::kGif : harness::VideoFormat::kMp4;
      if (!sink->Start(format, whyNot)) return nullptr;
      return sink;
    }
  }
  return nullptr;
}

std::unique_ptr<FrameSink> MakeContactSheetSink(const std::string& path, const SinkSettings& settings,
                                                std::string* whyNot) {
  if (!EnsureParentFolder(path, whyNot)) return nullptr;
  // Needs no Start, as nothing is written before Finish. The picks are fixed now, so
  // settings.frameCount must already be the render's length.
  return std::make_unique<ContactSheetSink>(path, settings);
}

}  // namespace qstool
