// One video a panel page could not play itself: the engine's media player plays its address, its
// picture is an image over the page placed on the page's empty box for it, and its state is written
// back into the page so the page's own controls follow it.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicPanelVideo.generated.h"

class UImage;
class UMediaPlayer;
class UMediaSoundComponent;
class UMediaTexture;
class USceneComponent;
class UVornicInteractivePanelWidget;

UCLASS()
class VORNICRIZIZIRI_API UVornicPanelVideo : public UObject
{
	GENERATED_BODY()

public:
	// Makes the player, its texture, its sound on Attach (not spatialised) and the collapsed image on
	// the widget, then opens the address; an address the player refuses at once marks it failed.
	void Open(UVornicInteractivePanelWidget* Widget, USceneComponent* Attach, const FString& Url, bool bAutoplay, bool bLoop, bool bInMuted);
	// "W,H;l,t,r,b": the page's viewport and the video's box in page pixels; anything else is ignored.
	void SetArea(const FString& AreaText);
	// Plays (from the start when at the end); before the player is ready, once it opens.
	void Play();
	void Pause();
	void Seek(double Seconds);
	void SetMuted(bool bInMuted);
	// Stops the player and removes the sound and the image.
	void Close();
	// Lays the image out, then the state array the page reads:
	// [playing, time, duration, muted, status (0 opening, 1 ready, 2 failed), shown].
	FString Refresh();
	// Shows the whole video centred in its area (bars on the free sides) when it is playable,
	// wanted and placed; collapses the image otherwise.
	void Layout();
	bool IsImageShown() const;

	UFUNCTION()
	void HandleOpened(FString OpenedUrl);
	UFUNCTION()
	void HandleOpenFailed(FString FailedUrl);

	UPROPERTY()
	UMediaPlayer* Player = nullptr;
	UPROPERTY()
	UMediaTexture* Texture = nullptr;
	UPROPERTY()
	UMediaSoundComponent* Sound = nullptr;
	UPROPERTY()
	UImage* Image = nullptr;
	TWeakObjectPtr<UVornicInteractivePanelWidget> OwnerWidget;
	FVector2D ViewportSize = FVector2D::ZeroVector;
	FVector2D AreaMin = FVector2D::ZeroVector;
	FVector2D AreaMax = FVector2D::ZeroVector;
	bool bHasArea = false;
	bool bFailed = false;
	bool bPlayWanted = false;
	bool bMuted = false;
};
