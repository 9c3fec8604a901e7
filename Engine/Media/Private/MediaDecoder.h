// Reads one media file with libavformat and decodes its video track with libavcodec into BGRA
// pictures. Not thread-safe; the player uses it on the game thread.
#pragma once

#include "CoreMinimal.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

class FMediaDecoder
{
public:
	// Caps on what a file may ask us to hold: frames of at most MediaLimits::MaxDimension a side.

	~FMediaDecoder();

	// Opens Path and decodes its first picture; null with OutError set when the file is no media
	// this decoder reads, has no picture or sound, or is damaged.
	static TUniquePtr<FMediaDecoder> Open(const FString& Path, FString& OutError);

	double GetDuration() const { return Duration; }
	bool HasVideo() const { return VideoStream >= 0; }
	bool HasAudio() const { return bHasAudio; }
	int32 GetWidth() const { return Width; }
	int32 GetHeight() const { return Height; }
	double GetFrameRate() const { return FrameRate; }

	// Decodes forward to the picture shown at Seconds: the last one that starts at or before it.
	// Going back in time needs Seek first. False when nothing new could be decoded.
	bool DecodeTo(double Seconds);
	// Moves to the picture shown at Seconds (from the key frame before it).
	bool Seek(double Seconds);

	// The current picture (BGRA8, top row first) and its start time; empty before any.
	const TArray<uint8>& GetPixels() const { return Pixels; }
	double GetPictureTime() const { return PictureTime; }
	bool HasPicture() const { return bHasPicture; }

private:
	FMediaDecoder() = default;
	// Receives the next decoded frame into Frame; false at the end or on an error.
	bool ReceiveFrame();
	double FrameSeconds(const AVFrame* InFrame) const;
	bool ConvertFrame(const AVFrame* InFrame);

	AVFormatContext* Format = nullptr;
	AVCodecContext* Codec = nullptr;
	AVFrame* Frame = nullptr;
	AVFrame* Held = nullptr;
	AVFrame* Show = nullptr;
	AVPacket* Packet = nullptr;
	SwsContext* Scaler = nullptr;
	int32 VideoStream = -1;
	bool bHasAudio = false;
	bool bFlushed = false;
	bool bEnded = false;
	bool bHeld = false;
	double HeldTime = 0.0;
	double TimeBase = 0.0;
	double StartTime = 0.0;
	double Duration = 0.0;
	double FrameRate = 0.0;
	int32 Width = 0;
	int32 Height = 0;
	TArray<uint8> Pixels;
	double PictureTime = 0.0;
	bool bHasPicture = false;
};
