#include "MediaTexture.h"
#include "MediaPlayer.h"

UMediaTexture::UMediaTexture()
{
	SRGB = true;
}

void UMediaTexture::SetMediaPlayer(UMediaPlayer* NewMediaPlayer)
{
	MediaPlayer = NewMediaPlayer;
	UpdateResource();
}

bool UMediaTexture::GetCurrentFrame(FMediaTextureFrame& OutFrame) const
{
	if (MediaPlayer == nullptr || !IsValid(MediaPlayer) || MediaPlayer->GetCurrentFrame().Serial == 0)
	{
		return false;
	}
	OutFrame = MediaPlayer->GetCurrentFrame();
	return true;
}

bool UMediaTexture::GetDynamicPixelsBGRA(int32& OutWidth, int32& OutHeight, const TArray<uint8>*& OutPixels, uint64& OutSerial) const
{
	if (MediaPlayer == nullptr || !IsValid(MediaPlayer) || MediaPlayer->GetCurrentFrame().Serial == 0)
	{
		return false;
	}
	const FMediaTextureFrame& Frame = MediaPlayer->GetCurrentFrame();
	OutWidth = Frame.Width;
	OutHeight = Frame.Height;
	OutPixels = &Frame.Pixels;
	OutSerial = Frame.Serial;
	return true;
}

int32 UMediaTexture::GetWidth() const
{
	return MediaPlayer != nullptr && IsValid(MediaPlayer) ? MediaPlayer->GetCurrentFrame().Width : 0;
}

int32 UMediaTexture::GetHeight() const
{
	return MediaPlayer != nullptr && IsValid(MediaPlayer) ? MediaPlayer->GetCurrentFrame().Height : 0;
}

float UMediaTexture::GetAspectRatio() const
{
	const int32 H = GetHeight();
	return H > 0 ? static_cast<float>(GetWidth()) / H : 0.f;
}
