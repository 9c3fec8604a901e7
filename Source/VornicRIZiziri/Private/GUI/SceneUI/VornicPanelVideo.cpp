/*
 * Plays one video on top of a panel's page. Open makes a player that feeds a texture, a sound
 * component and an overlay image, and SetArea gives the rectangle of the page the picture may
 * fill. The video's track size, the area and the wish to play can arrive in any order, so Layout
 * works out the image's place and visibility from scratch each time it is called, and Refresh
 * calls it too before it reports the state as text. Close takes everything apart and marks the
 * object itself as garbage, so it has to be the last call.
 */
#include "GUI/SceneUI/VornicPanelVideo.h"

#include "Components/CanvasPanel.h"
#include "Components/CanvasPanelSlot.h"
#include "Components/Image.h"
#include "Components/SceneComponent.h"
#include "GameFramework/Actor.h"
#include "GUI/SceneUI/VornicInteractivePanelGUIActor.h"
#include "MediaPlayer.h"
#include "MediaSoundComponent.h"
#include "MediaTexture.h"
#include "Misc/Timespan.h"
#include "UObject/UObjectGlobals.h"
#include "Widgets/Layout/Anchors.h"

namespace VornicPanelVideoLocal
{
	// "a,b" and "c,d,e,f" around one ";" into two and four numbers; false for any other shape.
	bool ParseAreaText(const FString& AreaText, FVector2D& OutViewport, FVector2D& OutMin, FVector2D& OutMax)
	{
		FString Head;
		FString Tail;
		if (!AreaText.Split(TEXT(";"), &Head, &Tail))
		{
			return false;
		}
		TArray<FString> HeadParts;
		TArray<FString> TailParts;
		Head.ParseIntoArray(HeadParts, TEXT(","), true);
		Tail.ParseIntoArray(TailParts, TEXT(","), true);
		if (HeadParts.Num() != 2 || TailParts.Num() != 4)
		{
			return false;
		}
		float Values[6];
		for (int32 Index = 0; Index < 6; ++Index)
		{
			const FString& Part = Index < 2 ? HeadParts[Index] : TailParts[Index - 2];
			Values[Index] = FCString::Atof(*Part.TrimStartAndEnd());
			if (!FMath::IsFinite(Values[Index]))
			{
				return false;
			}
		}
		// The outputs are written only once all six numbers have passed, so a refused text leaves
		// the caller's vectors untouched.
		OutViewport = FVector2D(Values[0], Values[1]);
		OutMin = FVector2D(Values[2], Values[3]);
		OutMax = FVector2D(Values[4], Values[5]);
		return true;
	}
}

void UVornicPanelVideo::Open(UVornicInteractivePanelWidget* Widget, USceneComponent* Attach, const FString& Url, bool bAutoplay, bool bLoop, bool bInMuted)
{
	OwnerWidget = Widget;
	bMuted = bInMuted;
	bPlayWanted = bAutoplay;

	Player = NewObject<UMediaPlayer>(this);
	Player->PlayOnOpen = bAutoplay;
	Player->SetLooping(bLoop);
	// Both handlers are bound before OpenUrl, so neither outcome can arrive unheard.
	Player->OnMediaOpened.AddDynamic(this, &UVornicPanelVideo::HandleOpened);
	Player->OnMediaOpenFailed.AddDynamic(this, &UVornicPanelVideo::HandleOpenFailed);

	Texture = NewObject<UMediaTexture>(this);
	Texture->SetMediaPlayer(Player);

	AActor* AttachOwner = Attach ? Attach->GetOwner() : nullptr;
	if (AttachOwner)
	{
		// The sound belongs to the actor it is attached to and not to this object, which is why
		// Close destroys it explicitly.
		Sound = NewObject<UMediaSoundComponent>(AttachOwner);
		Sound->bAllowSpatialization = false;
		Sound->SetMediaPlayer(Player);
		Sound->SetupAttachment(Attach);
		Sound->RegisterComponent();
		Sound->UpdatePlayer();
		Sound->SetVolumeMultiplier(bMuted ? 0.f : 1.f);
	}

	if (Widget)
	{
		Image = Widget->AddOverlayImage();
		if (Image)
		{
			Image->SetBrushResourceObject(Texture);
		}
	}

	if (!Player->OpenUrl(Url))
	{
		bFailed = true;
	}
}

void UVornicPanelVideo::SetArea(const FString& AreaText)
{
	FVector2D Viewport;
	FVector2D Min;
	FVector2D Max;
	if (!VornicPanelVideoLocal::ParseAreaText(AreaText, Viewport, Min, Max))
	{
		// A malformed text keeps the previous area and layout.
		return;
	}
	ViewportSize = Viewport;
	AreaMin = Min;
	AreaMax = Max;
	bHasArea = true;
	Layout();
}

bool UVornicPanelVideo::IsImageShown() const
{
	// Pause does not clear bPlayWanted, so a paused video keeps its picture, while one that was
	// never started shows none. Layout divides by the viewport and track sizes, so zeros have to
	// be refused here.
	if (!Player || bFailed || !bPlayWanted || !Player->IsReady() || !bHasArea || ViewportSize.X <= 0.0 || ViewportSize.Y <= 0.0)
	{
		return false;
	}
	const FVector2D Area = AreaMax - AreaMin;
	const FIntPoint Track = Player->GetVideoTrackDimensions();
	return Area.X * Area.Y > 0.0 && Track.X > 0 && Track.Y > 0;
}

void UVornicPanelVideo::Layout()
{
	if (!Image)
	{
		return;
	}
	if (!IsImageShown())
	{
		Image->SetVisibility(ESlateVisibility::Collapsed);
		return;
	}
	const FIntPoint Track = Player->GetVideoTrackDimensions();
	const FVector2D Video(Track.X, Track.Y);
	const FVector2D Area = AreaMax - AreaMin;
	// The smaller ratio fits the whole video into the area and keeps its aspect. A 1920x1080 video
	// in the area (100,50) to (500,450) gets scale 0.2083, size 400x225 and top left (100,137.5);
	// on a 1000x500 viewport the anchors become (0.1,0.275) to (0.5,0.725).
	const double Scale = FMath::Min(Area.X / Video.X, Area.Y / Video.Y);
	const FVector2D Size = Video * Scale;
	const FVector2D TopLeft = (AreaMin + AreaMax) * 0.5 - Size * 0.5;
	if (UCanvasPanelSlot* Slot = Cast<UCanvasPanelSlot>(Image->Slot))
	{
		// Anchored to the page's fractions, the image follows the area at any draw size.
		const FVector2D Min = TopLeft / ViewportSize;
		const FVector2D Max = (TopLeft + Size) / ViewportSize;
		Slot->SetAnchors(FAnchors(float(Min.X), float(Min.Y), float(Max.X), float(Max.Y)));
		// With zero offsets the image fills exactly the rectangle between its anchors.
		Slot->SetOffsets(FMargin(0.f));
	}
	Image->SetVisibility(ESlateVisibility::HitTestInvisible);
}

void UVornicPanelVideo::Play()
{
	if (!Player || bFailed)
	{
		return;
	}
	bPlayWanted = true;
	if (!Player->IsReady())
	{
		// The player starts by itself once opened, and HandleOpened then lays out the image.
		Player->PlayOnOpen = true;
		return;
	}
	// A video at its end starts again from the beginning.
	const FTimespan Duration = Player->GetDuration();
	// FTimespan counts ticks of 100 ns, so the last 0.05 s count as the end. The check for a
	// positive duration keeps a source of unknown length from rewinding at every Play.
	if (Duration > FTimespan::Zero() && Player->GetTime() >= Duration - FTimespan(500000))
	{
		Player->Rewind();
	}
	Player->Play();
	Layout();
}

void UVornicPanelVideo::Pause()
{
	if (Player)
	{
		// A video still opening does not start by itself.
		Player->PlayOnOpen = false;
		Player->Pause();
	}
}

void UVornicPanelVideo::Seek(double Seconds)
{
	if (Player && Player->IsReady() && FMath::IsFinite(Seconds))
	{
		Player->Seek(FTimespan::FromSeconds(FMath::Max(0.0, Seconds)));
	}
}

void UVornicPanelVideo::SetMuted(bool bInMuted)
{
	bMuted = bInMuted;
	if (Sound)
	{
		Sound->SetVolumeMultiplier(bMuted ? 0.f : 1.f);
	}
}

void UVornicPanelVideo::Close()
{
	if (Player)
	{
		// The handlers go first, so that no late event reaches a video already taken down.
		Player->OnMediaOpened.RemoveDynamic(this, &UVornicPanelVideo::HandleOpened);
		Player->OnMediaOpenFailed.RemoveDynamic(this, &UVornicPanelVideo::HandleOpenFailed);
		Player->Close();
	}
	if (Sound)
	{
		Sound->DestroyComponent();
		Sound = nullptr;
	}
	// The widget is held weakly, since the page may be gone before its video is closed.
	if (Image && OwnerWidget.IsValid())
	{
		Image->RemoveFromParent();
	}
	// The player, its picture and the overlay go with the video: their outers (the panel and its
	// widget) live on, and a page that opens and closes videos again and again would pile them up.
	if (Texture)
	{
		Texture->ReleaseResource();
		Texture->MarkAsGarbage();
		Texture = nullptr;
	}
	if (Player)
	{
		Player->MarkAsGarbage();
		Player = nullptr;
	}
	if (Image)
	{
		Image->MarkAsGarbage();
	}
	Image = nullptr;
	MarkAsGarbage();
}

FString UVornicPanelVideo::Refresh()
{
	Layout();
	const bool bReady = Player && Player->IsReady();
	const bool bPlaying = Player && Player->IsPlaying();
	const double Time = bReady ? Player->GetTime().GetTotalSeconds() : 0.0;
	const double Duration = bReady ? Player->GetDuration().GetTotalSeconds() : 0.0;
	const int32 Status = bFailed ? 2 : (bReady ? 1 : 0);
	// The fields are playing, time, duration, muted, status and shown. Status 2 is failed and wins
	// over 1, ready; 0 is still opening. An unmuted video playing at 12.5 s of 60 s gives
	// [1,12.50,60.00,0,1,1].
	return FString::Printf(TEXT("[%d,%.2f,%.2f,%d,%d,%d]"), bPlaying ? 1 : 0, Time, Duration, bMuted ? 1 : 0, Status, IsImageShown() ? 1 : 0);
}

void UVornicPanelVideo::HandleOpened(FString OpenedUrl)
{
	(void)OpenedUrl;
	if (Texture)
	{
		Texture->UpdateResource();
	}
	Layout();
}

void UVornicPanelVideo::HandleOpenFailed(FString FailedUrl)
{
	(void)FailedUrl;
	bFailed = true;
	Layout();
}
