/*
 * Console commands that toggle two demo versions of the portal, desktop and landscape, over
 * whatever the game is showing. A toggle either removes the live preview or spawns one, which is
 * filled with demo data, put on the viewport and remembered in a weak pointer. The two previews
 * share one record of the served portal they hide, so that portal comes back only when neither
 * preview is left. A style change inside a preview spawns it afresh through the same path.
 */
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalPreview.h"

#include "Characters/VornicLocalPlayer.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapeRoot.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/IConsoleManager.h"

namespace VornicNewPortalPreviewImpl
{
	// Weak, so this doesn't keep the widget alive; once the widget is destroyed it reads as null
	// and the next toggle spawns a new preview.
	TWeakObjectPtr<UVornicNewPortalDesktopRoot> GNewPortalPreviewWidget;

	// "Vornic.NewPortalUI library" leaves the updates and news closed, to look at the library itself.
	FAutoConsoleCommandWithWorldAndArgs GNewPortalUICommand(TEXT("Vornic.NewPortalUI"), TEXT("Toggle the new desktop portal UI (preview with demo data)."),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>& Args, UWorld* World) {
			VornicNewPortalPreview::ToggleNewPortalPreview(World, VornicNewPortalPreview::WantsUpdatesShown(Args));
		}));

	TWeakObjectPtr<UVornicNewPortalDesktopRoot> GNewLandscapePreviewWidget;

	// The served portal a preview covers. A preview fills the screen with an opaque root, so the
	// portal under it is collapsed while a preview is shown (it is neither drawn nor found by input
	// or automation twice) and shown again when the last preview goes.
	TWeakObjectPtr<UVornicNewPortalDesktopRoot> GCoveredPortal;
	// The visibility the served portal had before it was collapsed, put back when it is uncovered.
	ESlateVisibility GCoveredVisibility = ESlateVisibility::SelfHitTestInvisible;

	void CoverServedPortal(UWorld* World)
	{
		const UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
		const UVornicNewPortalController* Portal = GameInstance ? GameInstance->GetSubsystem<UVornicNewPortalController>() : nullptr;
		UVornicNewPortalDesktopRoot* Served = Portal ? Portal->RootWidget : nullptr;
		// A portal that is off the viewport or already hidden is left alone, so uncovering can't
		// reveal something that wasn't showing. The check against GCoveredPortal matters on a
		// respawn: reading the visibility again would save Collapsed over the real value.
		if (!Served || GCoveredPortal.Get() == Served || !Served->IsInViewport() || !Served->IsVisible())
		{
			return;
		}
		// Must be read before the collapse on the next line.
		GCoveredVisibility = Served->GetVisibility();
		Served->SetVisibility(ESlateVisibility::Collapsed);
		GCoveredPortal = Served;
	}

	void UncoverServedPortal()
	{
		// Callers reset their own preview pointer first, because a widget taken off its parent can
		// still be a valid object and would stop the uncovering here. With both previews open,
		// closing the desktop one returns at this point and closing the landscape one then
		// restores the portal.
		if (GNewPortalPreviewWidget.IsValid() || GNewLandscapePreviewWidget.IsValid())
		{
			return;
		}
		if (UVornicNewPortalDesktopRoot* Covered = GCoveredPortal.Get())
		{
			Covered->SetVisibility(GCoveredVisibility);
		}
		GCoveredPortal.Reset();
	}

	// The preview's demo data with the edition's logo, as the portal controller gives it.
	void FillPreview(UVornicNewPortalDesktopRoot& Root, UWorld* World)
	{
		Root.FillDemoData();
		UTexture2D* Logo = FVornicNewPortalIcons::BrandedLogo(World);
		Root.SetLogo(Logo);
		Root.SetLoadingIcon(Logo);
	}

	FAutoConsoleCommandWithWorld GNewLandscapeUICommand(TEXT("VornicNewLandscapeUI"), TEXT("Toggle the new mobile landscape portal UI (preview with demo data)."),
		FConsoleCommandWithWorldDelegate::CreateStatic(&VornicNewPortalPreview::ToggleNewLandscapePreview));
}

UVornicNewPortalDesktopRoot* VornicNewPortalPreview::GetNewPortalPreview()
{
	return VornicNewPortalPreviewImpl::GNewPortalPreviewWidget.Get();
}

// The word library in any letter case and at any position turns the updates off; with no arguments
// the result is true.
bool VornicNewPortalPreview::WantsUpdatesShown(const TArray<FString>& Args)
{
	return !Args.ContainsByPredicate([](const FString& Arg) { return Arg.Equals(TEXT("library"), ESearchCase::IgnoreCase); });
}

UVornicNewPortalDesktopRoot* VornicNewPortalPreview::SpawnNewPortalPreview(UWorld* World, bool bOpenSettings, bool bShowUpdates)
{
	using namespace VornicNewPortalPreviewImpl;
	APlayerController* Player = VornicLocalPlayer::GetController(World);
	// Checked before the old preview is touched, so a call without a player controller leaves a
	// running preview in place.
	if (!Player)
	{
		return nullptr;
	}
	// A respawn replaces the old preview without uncovering the served portal, which stays
	// collapsed for the new one.
	if (UVornicNewPortalDesktopRoot* Old = GNewPortalPreviewWidget.Get())
	{
		Old->RemoveFromParent();
		GNewPortalPreviewWidget.Reset();
	}
	UVornicNewPortalDesktopRoot* Root = CreateWidget<UVornicNewPortalDesktopRoot>(Player, UVornicNewPortalDesktopRoot::StaticClass());
	if (!Root)
	{
		return nullptr;
	}
	VornicNewPortalPreviewImpl::FillPreview(*Root, World);
	Root->bViewportScaled = true;
	Root->AddToViewport(1000);
	CoverServedPortal(World);
	// A look change made in the preview rebuilds the preview with the new style.
	TWeakObjectPtr<UWorld> WeakWorld(World);
	// The lambda holds the world weakly and does nothing once it is gone. Passing true reopens the
	// settings, so the user lands back where the look was changed.
	Root->OnUIRestyle.AddLambda([WeakWorld]()
	{
		if (UWorld* Live = WeakWorld.Get())
		{
			SpawnNewPortalPreview(Live, true);
		}
	});
	// Settings take precedence: when they are opened, bShowUpdates is not looked at.
	if (bOpenSettings)
	{
		Root->OpenSettingsUserInterface();
	}
	else if (bShowUpdates)
	{
		Root->ShowUpdatesAndNews(true);
	}
	GNewPortalPreviewWidget = Root;
	Player->SetShowMouseCursor(true);
	return Root;
}

void VornicNewPortalPreview::ToggleNewPortalPreview(UWorld* World, bool bShowUpdates)
{
	using namespace VornicNewPortalPreviewImpl;
	// The pointer has to be reset before UncoverServedPortal, which tests it.
	if (UVornicNewPortalDesktopRoot* Shown = GNewPortalPreviewWidget.Get())
	{
		Shown->RemoveFromParent();
		GNewPortalPreviewWidget.Reset();
		UncoverServedPortal();
		return;
	}
	SpawnNewPortalPreview(World, false, bShowUpdates);
}

UVornicNewPortalDesktopRoot* VornicNewPortalPreview::GetNewLandscapePreview()
{
	return VornicNewPortalPreviewImpl::GNewLandscapePreviewWidget.Get();
}

UVornicNewPortalDesktopRoot* VornicNewPortalPreview::SpawnNewLandscapePreview(UWorld* World)
{
	using namespace VornicNewPortalPreviewImpl;
	APlayerController* Player = VornicLocalPlayer::GetController(World);
	if (!Player)
	{
		return nullptr;
	}
	if (UVornicNewPortalDesktopRoot* Old = GNewLandscapePreviewWidget.Get())
	{
		Old->RemoveFromParent();
		GNewLandscapePreviewWidget.Reset();
	}
	// The landscape root is held through the desktop root type it derives from, which lets
	// FillPreview and the cover logic serve both previews.
	UVornicNewPortalDesktopRoot* Root = CreateWidget<UVornicNewPortalLandscapeRoot>(Player, UVornicNewPortalLandscapeRoot::StaticClass());
	if (!Root)
	{
		return nullptr;
	}
	VornicNewPortalPreviewImpl::FillPreview(*Root, World);
	Root->bViewportScaled = true;
	Root->AddToViewport(1000);
	CoverServedPortal(World);
	TWeakObjectPtr<UWorld> WeakWorld(World);
	// Unlike the desktop preview, the rebuilt one does not reopen the settings.
	Root->OnUIRestyle.AddLambda([WeakWorld]()
	{
		if (UWorld* Live = WeakWorld.Get())
		{
			SpawnNewLandscapePreview(Live);
		}
	});
	GNewLandscapePreviewWidget = Root;
	Player->SetShowMouseCursor(true);
	return Root;
}

void VornicNewPortalPreview::ToggleNewLandscapePreview(UWorld* World)
{
	using namespace VornicNewPortalPreviewImpl;
	// The served portal stays hidden after this if the desktop preview is still alive.
	if (UVornicNewPortalDesktopRoot* Shown = GNewLandscapePreviewWidget.Get())
	{
		Shown->RemoveFromParent();
		GNewLandscapePreviewWidget.Reset();
		UncoverServedPortal();
		return;
	}
	SpawnNewLandscapePreview(World);
}
