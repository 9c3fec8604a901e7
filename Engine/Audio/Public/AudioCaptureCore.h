// Audio capture: the capture devices the machine offers (here the virtual microphones of
// VirtualCaptureDevices.h), streams opened on them that hand every block of frames to a callback
// on the engine clock, and FAudioCaptureSynth, which queues a stream's blocks for a synth to play.
#pragma once

#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"
#include "Templates/Function.h"
#include "Templates/UniquePtr.h"

namespace Audio
{
	enum class EPCMAudioEncoding : uint8
	{
		UNKNOWN,
		PCM_8,
		PCM_16,
		PCM_24,
		PCM_24_IN_32,
		PCM_32,
		FLOATING_POINT_32,
		FLOATING_POINT_64,
	};

	struct FCaptureDeviceInfo
	{
		FString DeviceName;
		FString DeviceId;
		int32 InputChannels = 0;
		int32 PreferredSampleRate = 0;
		bool bSupportsHardwareAEC = false;
	};

	struct FAudioCaptureDeviceParams
	{
		bool bUseHardwareAEC = true;
		// INDEX_NONE: the default device.
		int32 DeviceIndex = INDEX_NONE;
		// INDEX_NONE: the device's own channel count and rate; otherwise the stream converts.
		int32 NumInputChannels = INDEX_NONE;
		int32 SampleRate = INDEX_NONE;
		// FLOATING_POINT_32 (float samples) or PCM_16 (int16 samples).
		EPCMAudioEncoding PCMAudioEncoding = EPCMAudioEncoding::FLOATING_POINT_32;
	};

	// A block of NumFrames interleaved frames in the stream's encoding; StreamTime is the seconds of
	// audio the stream delivered before the block; bOverFlow marks frames lost before it.
	using FOnAudioCaptureFunction = TFunction<void(const void* InAudio, int32 NumFrames, int32 NumChannels, int32 SampleRate, double StreamTime, bool bOverFlow)>;

	class AUDIO_API IAudioCaptureStream
	{
	public:
		virtual ~IAudioCaptureStream() = default;
		virtual bool GetCaptureDeviceInfo(FCaptureDeviceInfo& OutInfo, int32 DeviceIndex) = 0;
		virtual bool GetInputDevicesAvailable(TArray<FCaptureDeviceInfo>& OutDevices) = 0;
		virtual bool OpenAudioCaptureStream(const FAudioCaptureDeviceParams& InParams, FOnAudioCaptureFunction InOnCapture, uint32 NumFramesDesired) = 0;
		virtual bool CloseStream() = 0;
		virtual bool StartStream() = 0;
		virtual bool StopStream() = 0;
		virtual bool AbortStream() = 0;
		virtual bool GetStreamTime(double& OutStreamTime) = 0;
		virtual int32 GetSampleRate() const = 0;
		virtual int32 GetNumChannels() const = 0;
		virtual bool IsStreamOpen() const = 0;
		virtual bool IsCapturing() const = 0;
	};

	// Makes capture streams. The "AudioCaptureStream" feature of IModularFeatures.
	class AUDIO_API IAudioCaptureFactory
	{
	public:
		virtual ~IAudioCaptureFactory() = default;
		static FName GetModularFeatureName();
		virtual TUniquePtr<IAudioCaptureStream> CreateNewAudioCaptureStream() = 0;
	};

	// One capture stream on a device of the machine.
	class AUDIO_API FAudioCapture
	{
	public:
		FAudioCapture();
		~FAudioCapture();
		FAudioCapture(const FAudioCapture&) = delete;
		FAudioCapture& operator=(const FAudioCapture&) = delete;

		// The devices, in the order of their indices; returns their number.
		int32 GetCaptureDevicesAvailable(TArray<FCaptureDeviceInfo>& OutDevices);
		// INDEX_NONE: the default device. False when there is no such device.
		bool GetCaptureDeviceInfo(FCaptureDeviceInfo& OutInfo, int32 DeviceIndex = INDEX_NONE);

		// Opens a stream (closing one that is open); blocks of NumFramesDesired frames reach
		// InOnCapture once started. False (logged) when the device is missing or cannot deliver.
		bool OpenAudioCaptureStream(const FAudioCaptureDeviceParams& InParams, FOnAudioCaptureFunction InOnCapture, uint32 NumFramesDesired);
		bool CloseStream();
		bool StartStream();
		// Stops delivering; a later start goes on from the same place of the device's input.
		bool StopStream();
		// Stops and closes.
		bool AbortStream();
		bool GetStreamTime(double& OutStreamTime);
		int32 GetSampleRate() const;
		int32 GetNumChannels() const;
		bool IsStreamOpen() const;
		bool IsCapturing() const;

	private:
		TUniquePtr<IAudioCaptureStream> Impl;
	};

	// Queues the float blocks of a stream on the default device for a synth component to take.
	class AUDIO_API FAudioCaptureSynth
	{
	public:
		FAudioCaptureSynth();
		~FAudioCaptureSynth();

		// At most this many seconds of audio wait in the queue; older audio is dropped. The default of
		// the engine ini's [Audio] MaxCaptureQueueSeconds, read as the stream opens.
		static constexpr int32 MaxQueuedSeconds = 8;

		bool GetDefaultCaptureDeviceInfo(FCaptureDeviceInfo& OutInfo);
		bool OpenDefaultStream();
		bool StartCapturing();
		void StopCapturing();
		// Stops and closes the stream.
		void AbortCapturing();
		bool IsStreamOpen() const;
		bool IsCapturing() const;
		// Samples (all channels) waiting.
		int32 GetNumSamplesEnqueued();
		// Appends what waits to OutAudioData and empties the queue; false when nothing waited.
		bool GetAudioData(TArray<float>& OutAudioData);

	private:
		FAudioCapture AudioCapture;
		FCriticalSection CaptureCriticalSection;
		TArray<float> AudioCaptureData;
		int32 QueueCap = 0;
	};
}
