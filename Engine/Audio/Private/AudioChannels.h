// Channel-count conversion of interleaved frames: a mono source feeds every channel, many channels
// mix to mono by their mean, otherwise channels are taken in turn.
#pragma once

#include "CoreMinimal.h"

#include <cstring>

namespace Audio
{
	inline void ConvertChannels(const float* In, int32 NumFrames, int32 InChannels, float* Out, int32 OutChannels)
	{
		for (int64 F = 0; F < NumFrames; ++F)
		{
			const float* Src = In + F * InChannels;
			float* Dst = Out + F * OutChannels;
			if (InChannels == OutChannels)
			{
				std::memcpy(Dst, Src, sizeof(float) * InChannels);
			}
			else if (OutChannels == 1)
			{
				float Sum = 0.f;
				for (int32 C = 0; C < InChannels; ++C)
				{
					Sum += Src[C];
				}
				Dst[0] = Sum / float(InChannels);
			}
			else
			{
				for (int32 C = 0; C < OutChannels; ++C)
				{
					Dst[C] = Src[C % InChannels];
				}
			}
		}
	}
}
