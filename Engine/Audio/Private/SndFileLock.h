// libsndfile keeps state of its own across handles (the error of the last open that failed, its log
// text, codec tables made on first use), so two threads that open, read or close sound files at once
// race on it. Every use of libsndfile in the module holds this lock: sounds are decoded one at a time.
#pragma once

#include <mutex>

namespace AudioFiles
{
	std::mutex& SndFileLock();
}
