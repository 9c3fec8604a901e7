// The memory this process holds in RAM now, for benchmarks that report what a piece of work keeps,
// and the most it held since the peak was last reset (Linux keeps it per process).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

	// From now on the peak is what the process holds from here.
	inline bool ResetPeakResident()
	{
		FILE* Refs = std::fopen("/proc/self/clear_refs", "w");
		if (!Refs)
		{
			return false;
		}
		const bool bWritten = std::fputs("5", Refs) >= 0;
		return std::fclose(Refs) == 0 && bWritten;
	}

	// The most this process held in RAM since it started or the peak was last reset (0 when unknown).
	inline double PeakResidentMegabytes()
	{
		double Kilobytes = 0.0;
		if (FILE* Status = std::fopen("/proc/self/status", "r"))
		{
			char Line[256];
			while (std::fgets(Line, sizeof(Line), Status))
			{
				if (std::strncmp(Line, "VmHWM:", 6) == 0)
				{
					Kilobytes = std::atof(Line + 6);
					break;
				}
			}
			std::fclose(Status);
		}
		return Kilobytes / 1024.0;
	}
}
