// The memory this process holds in RAM now, and the most it has held, for benchmarks that report
// what a piece of work keeps or needs at its peak.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace BenchMemory
{
	inline double ResidentMegabytes()
	{
		long Pages = 0;
		long Resident = 0;
		if (FILE* Statm = std::fopen("/proc/self/statm", "r"))
		{
			if (std::fscanf(Statm, "%ld %ld", &Pages, &Resident) != 2)
			{
				Resident = 0;
			}
			std::fclose(Statm);
		}
		return double(Resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
	}

	// A line of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when it cannot be read.
	inline long long StatusKb(const std::string& Name)
	{
		std::ifstream Status("/proc/self/status");
		std::string Line;
		while (std::getline(Status, Line))
		{
			if (Line.rfind(Name + ":", 0) == 0)
			{
				return std::stoll(Line.substr(Name.size() + 1));
			}
		}
		return -1;
	}

	// Starts the peak resident size ("VmHWM") over from the present one.
	inline bool ResetPeak()
	{
		std::ofstream Clear("/proc/self/clear_refs");
		Clear << "5";
		return bool(Clear);
	}

	// The most this process held in RAM since it started or the peak was last reset (0 when unknown).
	inline double PeakResidentMegabytes()
	{
		const long long Kilobytes = StatusKb("VmHWM");
		return Kilobytes > 0 ? double(Kilobytes) / 1024.0 : 0.0;
	}
}
