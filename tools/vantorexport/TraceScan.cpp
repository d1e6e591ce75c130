#include "tools/vantorexport/TraceScan.h"

#include "model/TraceFileIO.h"
#include "support/Assertions.h"
#include "support/DynStr.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace TraceScan {

namespace {

bool Open(const std::string& path, std::string& error) {
    // The reader halts on a file it cannot open; a missing file deserves the plain reason.
    std::FILE* probe = std::fopen(path.c_str(), "rb");
    if (probe == nullptr) {
        error = "cannot open the trace " + path + ": " + std::strerror(errno);
        return false;
    }
    std::fclose(probe);
    DynStr name;
    DynStr3::dStrInE(path, name);
    try {
        TraceFileIO::OpenInFile(name);
    } catch (const Assertions::AssertException&) {
        dStrDispose(name);
        error = "the trace reader cannot open " + path;
        return false;
    }
    dStrDispose(name);
    return true;
}

std::string Refused(const std::string& path, long number) {
    return "the trace reader refused snapshot " + std::to_string(number) + " (counted from 0) of " +
           path + "; see its message above";
}

} // namespace

bool ReadTimes(const std::string& path, std::vector<float>& times, std::string& error,
               MatchEvents::Finder* events) {
    times.clear();
    if (!Open(path, error)) return false;
    VantorSpecs::Snapshot snapshot;
    try {
        while (TraceFileIO::GetNextState(snapshot.time, snapshot.pucks, snapshot.bumpers,
                                         snapshot.sleds)) {
            times.push_back(snapshot.time);
            if (events != nullptr) events->Add(snapshot);
        }
    } catch (const Assertions::AssertException&) {
        TraceFileIO::CloseInFile();
        error = Refused(path, static_cast<long>(times.size()));
        return false;
    }
    TraceFileIO::CloseInFile();
    return true;
}

Stream::Stream(const std::string& path) : path_(path) {}

bool Stream::ReadUpTo(long index, VantorSpecs::Snapshot& snapshot, std::string& error) {
    if (!opened_) {
        if (!Open(path_, error)) return false;
        opened_ = true;
        next_ = 0;
    }
    if (index < next_) {
        error = "snapshot " + std::to_string(index) + " asked for after " + std::to_string(next_);
        return false;
    }
    try {
        while (next_ <= index) {
            if (!TraceFileIO::GetNextState(snapshot.time, snapshot.pucks, snapshot.bumpers,
                                           snapshot.sleds)) {
                error = path_ + " ended before snapshot " + std::to_string(index) +
                        " (did it change while it was read?)";
                return false;
            }
            ++next_;
        }
    } catch (const Assertions::AssertException&) {
        error = Refused(path_, next_);
        return false;
    }
    return true;
}

} // namespace TraceScan
