#include "AudioMixerSettings.h"

#include "Misc/ConfigCacheIni.h"

namespace Audio
{
	namespace
	{
		int32 ReadSetting(const TCHAR* Key, int32 Default, int32 Min, int32 Max)
		{
			int32 Value = Default;
			if (GConfig != nullptr)
			{
				GConfig->GetInt(TEXT("Audio"), Key, Value, GEngineIni);
			}
			return (Value >= Min && Value <= Max) ? Value : Default;
		}
	}

	int32 GetMixerSampleRate()
	{
		return ReadSetting(TEXT("MixerSampleRate"), 48000, 8000, 192000);
	}

	int32 GetMixerCallbackFrames()
	{
		return ReadSetting(TEXT("CallbackFrameSize"), 1024, 64, 8192);
	}
}
