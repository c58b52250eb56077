// Pictures read ahead of their registration. While the world's shaders are made one by one, the
// files of the pictures they will ask for next are read on this thread (the file system is not
// shared between threads) and decoded on a few workers, so the decoding runs beside the making
// of the images before it. The images are still made one at a time in the order they are asked
// for, from the same pixels, so a start makes the same images as it would without this.
#include "renderer/tr_local.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <semaphore>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace {

// Read ahead but not yet taken: the files' bytes, each also decoded to about four times its
// size at most, are bounded so the read-ahead never holds much more than the picture in hand.
constexpr size_t kAheadBytes = 2u << 20;
constexpr unsigned kMostWorkers = 4;
// A world of a few pictures loads them itself: the workers' threads and heaps would cost more
// memory than their decoding saves time.
constexpr size_t kFewestPictures = 16;

double R_Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct prefetchJob_t {
    pictureFile_t file;      // read on the registering thread, freed there
    bool found = false;
    bool damaged = false;    // its bytes failed their pak entry's CRC: read again, checked, when asked for
    bool decoded = false;    // ok, picture and why are set; under the prefetch's lock
    bool ok = false;
    imageRGBA_t picture;
    std::string why;
    double seconds = 0;      // its reading and its decoding
};

} // namespace

struct picturePrefetchState_t {
    std::vector<std::string> names;  // as the shaders give them, in the order they will be asked for
    size_t nextRead = 0;
    size_t aheadBytes = 0;
    std::unordered_map<std::string, std::unique_ptr<prefetchJob_t>> jobs;
    // One count per picture read for the workers, and one per worker at the end. A wake by a
    // semaphore never waits for the woken worker to run, as a condition variable's signal may
    // on a busy machine, so reading ahead never stalls the registering thread.
    std::counting_semaphore<> queued{ 0 };
    std::mutex lock;
    std::condition_variable changed;   // a picture was decoded
    std::deque<prefetchJob_t *> undecoded;
    bool stopping = false;
    std::vector<std::thread> workers;
    unsigned taken = 0;
    double waitSeconds = 0;      // the registering thread's wait for a decoding still running

    // On every way out, a throw while the world loads as well: the workers end before what they
    // read goes, and pictures read ahead that no shader asked for after all are dropped unmade.
    ~picturePrefetchState_t();

    void Work() {
        for (;;) {
            queued.acquire();
            std::unique_lock<std::mutex> held(lock);
            if (stopping)
                return;
            prefetchJob_t *job = undecoded.front();
            undecoded.pop_front();
            held.unlock();
            const double start = R_Now();
            std::string why;
            imageRGBA_t picture;
            bool ok = false;
            // The CRC is taken here rather than where the bytes were read, beside the decoding.
            const bool damaged = !R_PictureFileIntact(job->file);
            try {
                if (!damaged)
                    ok = R_DecodeImage(job->file.name.c_str(), job->file.bytes, job->file.length, picture, &why);
            } catch (const std::bad_alloc &) {
                why = job->file.name + ": out of memory";
            }
            const double seconds = R_Now() - start;
            held.lock();
            job->damaged = damaged;
            job->ok = ok;
            job->picture = std::move(picture);
            job->why = std::move(why);
            job->seconds += seconds;
            job->decoded = true;
            held.unlock();
            // Outside the lock: the registering thread, woken, must not find it still held.
            changed.notify_all();
        }
    }

    // Reads on down the list while the read-ahead has room; one file always, so a picture
    // larger than the room is still read ahead.
    void TopUp() {
        while (nextRead < names.size() && (aheadBytes < kAheadBytes || jobs.empty())) {
            const std::string &name = names[nextRead++];
            const std::string key = R_ImageKey(name.c_str());
            if (tr.imagesByName.count(key) || jobs.count(key))
                continue;
            auto job = std::make_unique<prefetchJob_t>();
            const double start = R_Now();
            job->found = R_ReadPictureFile(name.c_str(), job->file, true);
            job->seconds = R_Now() - start;
            aheadBytes += job->file.length;
            prefetchJob_t *made = job.get();
            {
                std::lock_guard<std::mutex> held(lock);
                jobs.emplace(key, std::move(job));
                if (made->found)
                    undecoded.push_back(made);
                else
                    made->decoded = true;
            }
            if (made->found)
                queued.release();
        }
    }
};

static picturePrefetchState_t *activePrefetch;

picturePrefetchState_t::~picturePrefetchState_t() {
    {
        std::lock_guard<std::mutex> held(lock);
        stopping = true;
    }
    if (!workers.empty())
        queued.release(std::ptrdiff_t(workers.size()));
    for (std::thread &worker : workers)
        worker.join();
    for (auto &[key, job] : jobs)
        R_FreePictureFile(job->file);
    if (activePrefetch == this)
        activePrefetch = nullptr;
}

picturePrefetch_t::picturePrefetch_t(std::vector<std::string> names) {
    if (activePrefetch || names.size() < kFewestPictures)
        return;
    state_ = std::make_unique<picturePrefetchState_t>();
    state_->names = std::move(names);
    const unsigned cores = std::max(std::thread::hardware_concurrency(), 2u);
    const unsigned workers = std::min(kMostWorkers, cores - 1);
    try {
        for (unsigned i = 0; i < workers; i++)
            state_->workers.emplace_back([s = state_.get()] { s->Work(); });
    } catch (const std::system_error &) {
        // Fewer threads than asked for still do the work; none, and the pictures load as before.
    }
    if (state_->workers.empty()) {
        state_.reset();
        return;
    }
    activePrefetch = state_.get();
    state_->TopUp();
}

picturePrefetch_t::~picturePrefetch_t() {
    if (state_)
        R_Printf(PRINT_DEVELOPER, "...%u pictures read ahead and decoded on %u threads, waited for %d ms\n",
                 state_->taken, unsigned(state_->workers.size()), int(state_->waitSeconds * 1000 + 0.5));
}

bool R_TakePrefetchedPicture(const std::string &key, imageRGBA_t &picture, bool *loaded, double *seconds) {
    picturePrefetchState_t *s = activePrefetch;
    if (!s)
        return false;
    auto it = s->jobs.find(key);
    if (it == s->jobs.end())
        return false;
    std::unique_ptr<prefetchJob_t> job;
    {
        double start = R_Now();
        std::unique_lock<std::mutex> held(s->lock);
        while (!it->second->decoded) {
            held.unlock();
            // While the picture decodes, the pipelines of the shaders made so far are made here
            // rather than all before the first frame; only where this thread draws the frames,
            // as the render thread may be drawing a loading frame with the same table.
            const double waited = R_Now();
            const bool made = tr.backend && !tr.config.smpActive && tr.backend->MakeDefinedPipeline();
            start += R_Now() - waited;   // the wait counts only the time with nothing to do
            held.lock();
            if (!made) {
                s->changed.wait(held, [&] { return it->second->decoded; });
                break;
            }
        }
        s->waitSeconds += R_Now() - start;
        s->taken++;
        job = std::move(it->second);
        s->jobs.erase(it);
    }
    s->aheadBytes -= job->file.length;
    R_FreePictureFile(job->file);
    if (job->damaged) {
        // The read that checks the CRC itself says what is damaged and finds the next kind of
        // file, as a picture that was never read ahead would.
        s->TopUp();
        return false;
    }
    R_WarnPicture(job->why);
    *loaded = job->found && job->ok;
    *seconds = job->seconds;
    picture = std::move(job->picture);
    s->TopUp();
    return true;
}
