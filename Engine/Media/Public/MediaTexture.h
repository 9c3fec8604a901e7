// UMediaTexture: a texture that shows the current picture of a media player (BGRA8). Renderers
// read it through UTexture::GetDynamicPixelsBGRA and upload when the serial changes.
#pragma once

#include "CoreMinimal.h"
#include "Engine/Texture.h"
#include "UObject/ObjectPtr.h"
#include "MediaTexture.generated.h"

class UMediaPlayer;
struct FMediaTextureFrame;

UCLASS(BlueprintType)
class MEDIA_API UMediaTexture : public UTexture
{
	GENERATED_BODY()
public:
	UMediaTexture();

	// Show ClearColor while the player has no picture (otherwise the last picture stays).
	UPROPERTY(EditAnywhere)
	bool AutoClear = true;
	UPROPERTY(EditAnywhere)
	FLinearColor ClearColor = FLinearColor::Black;

	void SetMediaPlayer(UMediaPlayer* NewMediaPlayer);
	UMediaPlayer* GetMediaPlayer() const { return MediaPlayer; }

	// The picture shown now; false without a player or before its first picture.
	bool GetCurrentFrame(FMediaTextureFrame& OutFrame) const;
	int32 GetWidth() const;
	int32 GetHeight() const;
	float GetAspectRatio() const;
	EPixelFormat GetFormat() const { return PF_B8G8R8A8; }

	float GetSurfaceWidth() const override { return static_cast<float>(GetWidth()); }
	float GetSurfaceHeight() const override { return static_cast<float>(GetHeight()); }
	bool GetDynamicPixelsBGRA(int32& OutWidth, int32& OutHeight, const TArray<uint8>*& OutPixels, uint64& OutSerial) const override;

private:
	UPROPERTY()
	TObjectPtr<UMediaPlayer> MediaPlayer = nullptr;
};
