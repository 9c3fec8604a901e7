#include "DSP/Resampler.h"
#include "DSP/SampleRateConverter.h"
#include "AudioLog.h"

#include <cstring>

#include <samplerate.h>

namespace Audio
{
	namespace
	{
		constexpr int32 MaxResamplerChannels = 16;

		int ConverterType(EResamplingMethod Method)
		{
			switch (Method)
			{
			case EResamplingMethod::BestSinc: return SRC_SINC_BEST_QUALITY;
			case EResamplingMethod::ModerateSinc: return SRC_SINC_MEDIUM_QUALITY;
			case EResamplingMethod::ZeroOrderHold: return SRC_ZERO_ORDER_HOLD;
			case EResamplingMethod::Linear: return SRC_LINEAR;
			case EResamplingMethod::FastSinc:
			default: return SRC_SINC_FASTEST;
			}
		}

		// libsamplerate accepts ratios from 1/256 to 256.
		bool IsUsableRatio(double Ratio)
		{
			return FMath::IsFinite(Ratio) && Ratio >= 1.0 / 256.0 && Ratio <= 256.0;
		}
	}

	FResampler::FResampler() = default;

	FResampler::~FResampler()
	{
		if (State != nullptr)
		{
			src_delete(static_cast<SRC_STATE*>(State));
		}
	}

	bool FResampler::Init(EResamplingMethod ResamplingMethod, float StartingSampleRateRatio, int32 InNumChannels)
	{
		if (State != nullptr)
		{
			src_delete(static_cast<SRC_STATE*>(State));
			State = nullptr;
		}
		NumChannels = 0;
		if (InNumChannels < 1 || InNumChannels > MaxResamplerChannels || !IsUsableRatio(StartingSampleRateRatio))
		{
			UE_LOG(LogAudio, Warning, TEXT("Resampler: %d channels at ratio %f refused"), InNumChannels, StartingSampleRateRatio);
			return false;
		}
		int Error = 0;
		State = src_new(ConverterType(ResamplingMethod), InNumChannels, &Error);
		if (State == nullptr)
		{
			UE_LOG(LogAudio, Warning, TEXT("Resampler: %s"), UTF8_TO_TCHAR(src_strerror(Error)));
			return false;
		}
		Method = ResamplingMethod;
		NumChannels = InNumChannels;
		Ratio = StartingSampleRateRatio;
		src_set_ratio(static_cast<SRC_STATE*>(State), Ratio);
		return true;
	}

	void FResampler::SetSampleRateRatio(float InRatio)
	{
		if (IsUsableRatio(InRatio))
		{
			Ratio = InRatio;
		}
	}

	void FResampler::Reset()
	{
		if (State != nullptr)
		{
			src_reset(static_cast<SRC_STATE*>(State));
			src_set_ratio(static_cast<SRC_STATE*>(State), Ratio);
		}
	}

	int32 FResampler::ProcessAudio(const float* InAudioBuffer, int32 InFrames, bool bEndOfInput, float* OutAudioBuffer, int32 MaxOutputFrames, int32& OutNumFrames, int32* OutFramesUsed)
	{
		OutNumFrames = 0;
		if (OutFramesUsed != nullptr)
		{
			*OutFramesUsed = 0;
		}
		if (State == nullptr || InFrames < 0 || MaxOutputFrames < 0 || (InFrames > 0 && InAudioBuffer == nullptr) || (MaxOutputFrames > 0 && OutAudioBuffer == nullptr))
		{
			return -1;
		}
		SRC_DATA Data{};
		Data.data_in = InAudioBuffer;
		Data.input_frames = InFrames;
		Data.data_out = OutAudioBuffer;
		Data.output_frames = MaxOutputFrames;
		Data.end_of_input = bEndOfInput ? 1 : 0;
		Data.src_ratio = Ratio;
		const int Error = src_process(static_cast<SRC_STATE*>(State), &Data);
		if (Error == 0)
		{
			OutNumFrames = static_cast<int32>(Data.output_frames_gen);
			if (OutFramesUsed != nullptr)
			{
				*OutFramesUsed = static_cast<int32>(Data.input_frames_used);
			}
		}
		return Error;
	}

	bool FResampler::ProcessAll(const float* InAudioBuffer, int32 InFrames, bool bEndOfInput, TArray<float>& OutAudio)
	{
		if (State == nullptr || InFrames < 0 || (InFrames > 0 && InAudioBuffer == nullptr))
		{
			return false;
		}
		int32 Offset = 0;
		// Room for the block's share of output and what the converter still holds back.
		const int32 Chunk = static_cast<int32>(FMath::Min<double>(double(InFrames) * Ratio + 256.0, 1 << 20));
		while (true)
		{
			const int32 Start = OutAudio.AddUninitialized(Chunk * NumChannels);
			int32 Made = 0;
			int32 Used = 0;
			const int32 Error = ProcessAudio(InAudioBuffer + int64(Offset) * NumChannels, InFrames - Offset, bEndOfInput, OutAudio.GetData() + Start, Chunk, Made, &Used);
			OutAudio.SetNum(Start + Made * NumChannels);
			if (Error != 0)
			{
				UE_LOG(LogAudio, Warning, TEXT("Resampler: %s"), UTF8_TO_TCHAR(src_strerror(Error)));
				return false;
			}
			Offset += Used;
			if (Offset >= InFrames)
			{
				// All input taken; at the end of input, go on until the converter is flushed.
				if (!bEndOfInput || Made == 0)
				{
					break;
				}
			}
			else if (Used == 0 && Made == 0)
			{
				break;
			}
		}
		return true;
	}

	bool FResampler::ConvertAll(EResamplingMethod InMethod, const float* In, int32 InFrames, int32 InNumChannels, double OutputRateOverInputRate, TArray<float>& OutAudio)
	{
		OutAudio.Reset();
		if (InNumChannels < 1 || InNumChannels > MaxResamplerChannels || InFrames < 0 || (InFrames > 0 && In == nullptr) || !IsUsableRatio(OutputRateOverInputRate))
		{
			return false;
		}
		if (InFrames == 0)
		{
			return true;
		}
		const int64 OutFrames = static_cast<int64>(FMath::CeilToDouble(double(InFrames) * OutputRateOverInputRate)) + 1;
		if (OutFrames * InNumChannels > int64(MAX_int32))
		{
			return false;
		}
		OutAudio.SetNumUninitialized(static_cast<int32>(OutFrames * InNumChannels));
		SRC_DATA Data{};
		Data.data_in = In;
		Data.input_frames = InFrames;
		Data.data_out = OutAudio.GetData();
		Data.output_frames = static_cast<long>(OutFrames);
		Data.src_ratio = OutputRateOverInputRate;
		const int Error = src_simple(&Data, ConverterType(InMethod), InNumChannels);
		if (Error != 0)
		{
			UE_LOG(LogAudio, Warning, TEXT("Resampler: %s"), UTF8_TO_TCHAR(src_strerror(Error)));
			OutAudio.Reset();
			return false;
		}
		OutAudio.SetNum(static_cast<int32>(Data.output_frames_gen) * InNumChannels);
		return true;
	}

	// Pull conversion ---------------------------------------------------------------------------

	FPullResampler::FPullResampler() = default;

	FPullResampler::~FPullResampler()
	{
		if (State != nullptr)
		{
			src_delete(static_cast<SRC_STATE*>(State));
		}
	}

	bool FPullResampler::Init(EResamplingMethod ResamplingMethod, int32 InNumChannels, FSource InSource)
	{
		if (State != nullptr)
		{
			src_delete(static_cast<SRC_STATE*>(State));
			State = nullptr;
		}
		NumChannels = 0;
		if (InNumChannels < 1 || InNumChannels > MaxResamplerChannels || !InSource)
		{
			return false;
		}
		int Error = 0;
		State = src_callback_new(&FPullResampler::Callback, ConverterType(ResamplingMethod), InNumChannels, &Error, this);
		if (State == nullptr)
		{
			UE_LOG(LogAudio, Warning, TEXT("Resampler: %s"), UTF8_TO_TCHAR(src_strerror(Error)));
			return false;
		}
		NumChannels = InNumChannels;
		Source = MoveTemp(InSource);
		InputBlock.SetNumZeroed(512 * NumChannels);
		bEnded = false;
		return true;
	}

	long FPullResampler::Callback(void* User, float** Data)
	{
		FPullResampler* Self = static_cast<FPullResampler*>(User);
		const int32 Frames = Self->Source(Self->InputBlock.GetData(), Self->InputBlock.Num() / Self->NumChannels);
		*Data = Self->InputBlock.GetData();
		return FMath::Max(Frames, 0);
	}

	int32 FPullResampler::Read(float* Out, int32 NumFrames, double OutputRateOverInputRate)
	{
		if (NumFrames <= 0 || Out == nullptr)
		{
			return 0;
		}
		int32 Made = 0;
		if (State != nullptr && !bEnded && IsUsableRatio(OutputRateOverInputRate))
		{
			while (Made < NumFrames)
			{
				const long Got = src_callback_read(static_cast<SRC_STATE*>(State), OutputRateOverInputRate, NumFrames - Made, Out + int64(Made) * NumChannels);
				if (Got <= 0)
				{
					bEnded = true;
					break;
				}
				Made += static_cast<int32>(Got);
			}
		}
		if (Made < NumFrames)
		{
			std::memset(Out + int64(Made) * NumChannels, 0, sizeof(float) * size_t(NumFrames - Made) * size_t(FMath::Max(NumChannels, 1)));
		}
		return Made;
	}

	// Block converter -----------------------------------------------------------------------------

	namespace
	{
		class FSampleRateConverter final : public ISampleRateConverter
		{
		public:
			void Init(const float InSampleRateRatio, const int32 InNumChannels) override
			{
				InputOverOutput = InSampleRateRatio;
				NumChannels = InNumChannels;
				Restart();
			}
			void SetSampleRateRatio(const float InSampleRateRatio) override
			{
				InputOverOutput = InSampleRateRatio;
				if (InputOverOutput > 0.f)
				{
					Stream.SetSampleRateRatio(1.f / InputOverOutput);
				}
			}
			void SetNumChannels(const int32 InNumChannels) override
			{
				if (InNumChannels != NumChannels)
				{
					NumChannels = InNumChannels;
					Restart();
				}
			}
			int32 ProcessBlock(const float* InputBuffer, int32 NumInputSamples, TArray<float>& OutputBuffer) override
			{
				if (!bReady || NumInputSamples <= 0 || InputBuffer == nullptr)
				{
					return 0;
				}
				const int32 Before = OutputBuffer.Num();
				Stream.ProcessAll(InputBuffer, NumInputSamples / NumChannels, false, OutputBuffer);
				return OutputBuffer.Num() - Before;
			}
			int32 ProcessFullbuffer(const float* InputAudioBuffer, const int32 NumSamples, TArray<float>& OutputAudioBuffer) override
			{
				OutputAudioBuffer.Reset();
				if (!bReady || NumSamples <= 0 || InputAudioBuffer == nullptr)
				{
					return 0;
				}
				FResampler::ConvertAll(EResamplingMethod::FastSinc, InputAudioBuffer, NumSamples / NumChannels, NumChannels, 1.0 / double(InputOverOutput), OutputAudioBuffer);
				return OutputAudioBuffer.Num();
			}

		private:
			void Restart()
			{
				bReady = InputOverOutput > 0.f && FMath::IsFinite(InputOverOutput) && Stream.Init(EResamplingMethod::FastSinc, 1.f / InputOverOutput, NumChannels);
			}

			FResampler Stream;
			float InputOverOutput = 1.f;
			int32 NumChannels = 1;
			bool bReady = false;
		};
	}

	ISampleRateConverter* ISampleRateConverter::CreateSampleRateConverter()
	{
		return new FSampleRateConverter();
	}
}
