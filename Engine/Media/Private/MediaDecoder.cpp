#include "MediaDecoder.h"
#include "MediaLimits.h"
#include "MediaLog.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

DEFINE_LOG_CATEGORY(LogMediaPlayer);

namespace
{
	// A picture that starts within this of a time counts as shown at that time (timestamps are
	// rounded to their time base).
	constexpr double TimeSlack = 1e-6;

	FString AvError(int Code)
	{
		char Text[AV_ERROR_MAX_STRING_SIZE] = {0};
		av_strerror(Code, Text, sizeof(Text));
		return FString(UTF8_TO_TCHAR(Text));
	}

	struct FQuietLibav
	{
		// The library's own messages would go to stderr; failures are reported through our log.
		FQuietLibav() { av_log_set_level(AV_LOG_QUIET); }
	};
}

FMediaDecoder::~FMediaDecoder()
{
	sws_freeContext(Scaler);
	av_packet_free(&Packet);
	av_frame_free(&Frame);
	av_frame_free(&Held);
	av_frame_free(&Show);
	avcodec_free_context(&Codec);
	if (Format != nullptr)
	{
		avformat_close_input(&Format);
	}
}

TUniquePtr<FMediaDecoder> FMediaDecoder::Open(const FString& Path, FString& OutError)
{
	static FQuietLibav Quiet;
	TUniquePtr<FMediaDecoder> D(new FMediaDecoder());
	// Local files only: no protocol may take the reader elsewhere (playlists naming URLs, ...).
	AVDictionary* Options = nullptr;
	av_dict_set(&Options, "protocol_whitelist", "file", 0);
	const int OpenResult = avformat_open_input(&D->Format, TCHAR_TO_UTF8(*Path), nullptr, &Options);
	av_dict_free(&Options);
	if (OpenResult < 0)
	{
		D->Format = nullptr;
		OutError = FString::Printf(TEXT("not a media file that can be read (%s)"), *AvError(OpenResult));
		return nullptr;
	}
	const int InfoResult = avformat_find_stream_info(D->Format, nullptr);
	if (InfoResult < 0)
	{
		OutError = FString::Printf(TEXT("its streams cannot be read (%s)"), *AvError(InfoResult));
		return nullptr;
	}
	D->bHasAudio = av_find_best_stream(D->Format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
	const AVCodec* Decoder = nullptr;
	const int Stream = av_find_best_stream(D->Format, AVMEDIA_TYPE_VIDEO, -1, -1, &Decoder, 0);
	if (Stream < 0 || Decoder == nullptr)
	{
		if (!D->bHasAudio)
		{
			OutError = TEXT("it holds neither pictures nor sound");
			return nullptr;
		}
	}
	if (D->Format->duration > 0)
	{
		D->Duration = double(D->Format->duration) / AV_TIME_BASE;
	}
	if (Stream < 0 || Decoder == nullptr)
	{
		return D; // sound only
	}
	const AVStream* Video = D->Format->streams[Stream];
	const AVCodecParameters* Par = Video->codecpar;
	const int32 MaxDimension = MediaLimits::MaxDimension();
	if (Par->width <= 0 || Par->height <= 0 || Par->width > MaxDimension || Par->height > MaxDimension)
	{
		OutError = FString::Printf(TEXT("its picture size %dx%d is not supported"), Par->width, Par->height);
		return nullptr;
	}
	D->Codec = avcodec_alloc_context3(Decoder);
	if (D->Codec == nullptr || avcodec_parameters_to_context(D->Codec, Par) < 0)
	{
		OutError = TEXT("its video decoder cannot be set up");
		return nullptr;
	}
	D->Codec->thread_count = 0;
	const int CodecResult = avcodec_open2(D->Codec, Decoder, nullptr);
	if (CodecResult < 0)
	{
		OutError = FString::Printf(TEXT("its video cannot be decoded (%s)"), *AvError(CodecResult));
		return nullptr;
	}
	D->VideoStream = Stream;
	D->TimeBase = av_q2d(Video->time_base);
	D->StartTime = Video->start_time != AV_NOPTS_VALUE ? Video->start_time * D->TimeBase : 0.0;
	D->Width = Par->width;
	D->Height = Par->height;
	const AVRational Rate = av_guess_frame_rate(D->Format, const_cast<AVStream*>(Video), nullptr);
	D->FrameRate = Rate.den > 0 ? av_q2d(Rate) : 0.0;
	if (D->Duration <= 0.0 && Video->duration > 0)
	{
		D->Duration = Video->duration * D->TimeBase;
	}
	D->Frame = av_frame_alloc();
	D->Held = av_frame_alloc();
	D->Show = av_frame_alloc();
	D->Packet = av_packet_alloc();
	if (D->Frame == nullptr || D->Held == nullptr || D->Show == nullptr || D->Packet == nullptr)
	{
		OutError = TEXT("out of memory");
		return nullptr;
	}
	if (!D->DecodeTo(0.0) || !D->HasPicture())
	{
		OutError = TEXT("no picture in it could be decoded");
		return nullptr;
	}
	return D;
}

double FMediaDecoder::FrameSeconds(const AVFrame* InFrame) const
{
	const int64 Pts = InFrame->best_effort_timestamp != AV_NOPTS_VALUE ? InFrame->best_effort_timestamp : InFrame->pts;
	return Pts == AV_NOPTS_VALUE ? PictureTime : Pts * TimeBase - StartTime;
}

bool FMediaDecoder::ReceiveFrame()
{
	while (!bEnded)
	{
		const int Got = avcodec_receive_frame(Codec, Frame);
		if (Got == 0)
		{
			return true;
		}
		if (Got == AVERROR_EOF)
		{
			bEnded = true;
			return false;
		}
		if (Got != AVERROR(EAGAIN))
		{
			UE_LOG(LogMediaPlayer, Warning, TEXT("A picture could not be decoded: %s"), *AvError(Got));
			bEnded = true;
			return false;
		}
		if (bFlushed)
		{
			bEnded = true;
			return false;
		}
		// The decoder wants more data: the next packet of the video track, or the end.
		while (true)
		{
			const int Read = av_read_frame(Format, Packet);
			if (Read < 0)
			{
				avcodec_send_packet(Codec, nullptr);
				bFlushed = true;
				break;
			}
			if (Packet->stream_index == VideoStream)
			{
				const int Sent = avcodec_send_packet(Codec, Packet);
				av_packet_unref(Packet);
				if (Sent < 0 && Sent != AVERROR(EAGAIN))
				{
					// A damaged packet: skip it, as players do.
					continue;
				}
				break;
			}
			av_packet_unref(Packet);
		}
	}
	return false;
}

bool FMediaDecoder::ConvertFrame(const AVFrame* InFrame)
{
	if (InFrame->width != Width || InFrame->height != Height)
	{
		const int32 MaxDimension = MediaLimits::MaxDimension();
		if (InFrame->width <= 0 || InFrame->height <= 0 || InFrame->width > MaxDimension || InFrame->height > MaxDimension)
		{
			return false;
		}
		Width = InFrame->width;
		Height = InFrame->height;
	}
	Scaler = sws_getCachedContext(Scaler, InFrame->width, InFrame->height, static_cast<AVPixelFormat>(InFrame->format), Width, Height, AV_PIX_FMT_BGRA,
		SWS_BICUBIC, nullptr, nullptr, nullptr);
	if (Scaler == nullptr)
	{
		return false;
	}
	Pixels.SetNumUninitialized(Width * Height * 4);
	uint8* Dest[4] = {Pixels.GetData(), nullptr, nullptr, nullptr};
	int DestStride[4] = {Width * 4, 0, 0, 0};
	sws_scale(Scaler, InFrame->data, InFrame->linesize, 0, InFrame->height, Dest, DestStride);
	return true;
}

bool FMediaDecoder::DecodeTo(double Seconds)
{
	if (VideoStream < 0)
	{
		return false;
	}
	bool bCandidate = false;
	double ShowTime = PictureTime;
	if (bHeld)
	{
		// The next picture, decoded earlier, is still in the future.
		if (HeldTime > Seconds + TimeSlack && bHasPicture)
		{
			return false;
		}
		av_frame_unref(Show);
		av_frame_move_ref(Show, Held);
		ShowTime = HeldTime;
		bHeld = false;
		bCandidate = true;
	}
	while (ReceiveFrame())
	{
		const double T = FrameSeconds(Frame);
		if (T > Seconds + TimeSlack && (bCandidate || bHasPicture))
		{
			av_frame_move_ref(Held, Frame);
			HeldTime = T;
			bHeld = true;
			break;
		}
		av_frame_unref(Show);
		av_frame_move_ref(Show, Frame);
		ShowTime = T;
		bCandidate = true;
		if (T > Seconds + TimeSlack)
		{
			break; // the file's first picture starts after Seconds: show it until then
		}
	}
	if (!bCandidate)
	{
		return false;
	}
	const bool bConverted = ConvertFrame(Show);
	av_frame_unref(Show);
	if (bConverted)
	{
		PictureTime = ShowTime;
		bHasPicture = true;
	}
	return bConverted;
}

bool FMediaDecoder::Seek(double Seconds)
{
	if (VideoStream < 0)
	{
		return false;
	}
	const int64 Target = static_cast<int64>((FMath::Max(Seconds, 0.0) + StartTime) / TimeBase);
	if (av_seek_frame(Format, VideoStream, Target, AVSEEK_FLAG_BACKWARD) < 0)
	{
		// Formats without an index: read again from the start.
		if (av_seek_frame(Format, VideoStream, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
		{
			return false;
		}
	}
	avcodec_flush_buffers(Codec);
	av_frame_unref(Held);
	av_frame_unref(Frame);
	av_frame_unref(Show);
	bHeld = false;
	bFlushed = false;
	bEnded = false;
	PictureTime = 0.0;
	const bool bHadPicture = bHasPicture;
	bHasPicture = false;
	const bool bOk = DecodeTo(Seconds);
	bHasPicture = bHasPicture || bHadPicture;
	return bOk;
}
