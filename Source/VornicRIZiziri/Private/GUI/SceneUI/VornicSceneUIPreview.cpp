#include "GUI/SceneUI/VornicSceneUIPreview.h"

#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GUI/SceneUI/VornicSceneUIActionStack.h"
#include "GUI/SceneUI/VornicSceneUIMobileRoot.h"
#include "GUI/SceneUI/VornicSceneUIRoot.h"
#include "GUI/SceneUI/VornicSceneUIVRRoot.h"
#include "GUI/SceneUI/VornicSceneUITopBar.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "HAL/IConsoleManager.h"

namespace VornicSceneUIPreviewImpl
{
	TWeakObjectPtr<UVornicSceneUIRoot> GSceneUIPreviewWidget;
	TWeakObjectPtr<UVornicNewPortalDesktopConfirmModal> GSceneUIPreviewConfirm;

	TWeakObjectPtr<UVornicSceneUIRootBase> GSceneUIMobilePreviewWidget;
	TWeakObjectPtr<UVornicSceneUIRootBase> GSceneUIVRPreviewWidget;

	FAutoConsoleCommandWithWorld GShowSceneUICmd(TEXT("Vornic.NewSceneUI"), TEXT("Toggle the new in-scene desktop UI (preview with demo data)."),
		FConsoleCommandWithWorldDelegate::CreateStatic(&VornicSceneUIPreview::ToggleSceneUIPreview));

	// The toggle of a root preview that needs nothing beyond its demo content.
	template <typename TRoot>
	void ToggleRootPreview(UWorld* World, TWeakObjectPtr<UVornicSceneUIRootBase>& Preview)
	{
		if (UVornicSceneUIRootBase* Shown = Preview.Get())
		{
			Shown->RemoveFromParent();
			Preview.Reset();
			return;
		}
		APlayerController* Player = World ? World->GetFirstPlayerController() : nullptr;
		TRoot* Root = Player ? CreateWidget<TRoot>(Player, TRoot::StaticClass()) : nullptr;
		if (!Root)
		{
			return;
		}
		Root->bUseMobileUIScale = true;
		Root->FillDemoData();
		Root->AddToViewport(950);
		Preview = Root;
		Player->SetShowMouseCursor(true);
	}

	void ToggleMobilePreview(UWorld* World)
	{
		ToggleRootPreview<UVornicSceneUIMobileRoot>(World, GSceneUIMobilePreviewWidget);
	}

	void ToggleVRPreview(UWorld* World)
	{
		ToggleRootPreview<UVornicSceneUIVRRoot>(World, GSceneUIVRPreviewWidget);
	}

	FAutoConsoleCommandWithWorld GShowSceneUIMobileCmd(TEXT("Vornic.NewSceneUIMobile"), TEXT("Toggle the new in-scene MOBILE UI (preview with demo data)."),
		FConsoleCommandWithWorldDelegate::CreateStatic(&ToggleMobilePreview));
	FAutoConsoleCommandWithWorld GShowSceneUIVRCmd(TEXT("Vornic.NewSceneUIVR"),
		TEXT("Toggle the new in-scene VR menu on the flat screen (preview with demo data)."), FConsoleCommandWithWorldDelegate::CreateStatic(&ToggleVRPreview));

	// The preview's question for one request; confirming runs the action.
	void AskInPreview(const FString& Title, const FString& Message, const FString& ConfirmLabel, const FName& Glyph, EVornicNewPortalConfirmTone Tone,
		TFunction<void()> OnConfirm)
	{
		if (UVornicNewPortalDesktopConfirmModal* Confirm = GSceneUIPreviewConfirm.Get())
		{
			Confirm->Open(Title, Message, ConfirmLabel, MoveTemp(OnConfirm), Glyph, Tone, VornicNewPortalLoc(TEXT("Cancel"), TEXT("Cancel")), nullptr);
		}
	}
}

UVornicSceneUIRoot* VornicSceneUIPreview::GetSceneUIPreview()
{
	return VornicSceneUIPreviewImpl::GSceneUIPreviewWidget.Get();
}

void VornicSceneUIPreview::TearDownSceneUIPreview()
{
	using namespace VornicSceneUIPreviewImpl;
	if (UVornicNewPortalDesktopConfirmModal* Modal = GSceneUIPreviewConfirm.Get())
	{
		Modal->RemoveFromParent();
	}
	GSceneUIPreviewConfirm.Reset();
	if (UVornicSceneUIRoot* Root = GSceneUIPreviewWidget.Get())
	{
		Root->RemoveFromParent();
	}
	GSceneUIPreviewWidget.Reset();
}

UVornicSceneUIRoot* VornicSceneUIPreview::SpawnSceneUIPreview(UWorld* World)
{
	using namespace VornicSceneUIPreviewImpl;
	APlayerController* Player = World ? World->GetFirstPlayerController() : nullptr;
	if (!Player)
	{
		return nullptr;
	}
	TearDownSceneUIPreview();
	UVornicSceneUIRoot* Root = CreateWidget<UVornicSceneUIRoot>(Player, UVornicSceneUIRoot::StaticClass());
	if (!Root)
	{
		return nullptr;
	}
	Root->bUseMobileUIScale = true;
	Root->FillDemoData();
	Root->AddToViewport(950);
	GSceneUIPreviewWidget = Root;

	UVornicNewPortalDesktopConfirmModal* Modal = CreateWidget<UVornicNewPortalDesktopConfirmModal>(Player);
	if (Modal)
	{
		Modal->AddToViewport(960);
		GSceneUIPreviewConfirm = Modal;
	}
	const FString Unsaved = VornicNewPortalLoc(TEXT("UnsavedChangesLost"), TEXT("Unsaved changes will be lost."));
	if (UVornicSceneUIActionStack* Stack = Root->ActionStack)
	{
		Stack->OnSaveClicked.AddLambda([]()
		{
			AskInPreview(VornicNewPortalLoc(TEXT("SaveScene"), TEXT("Save Scene?")),
				VornicNewPortalLoc(TEXT("SaveSceneConfirmMessage"), TEXT("Save the current state of this scene?")), VornicNewPortalLoc(TEXT("Save"), TEXT("Save")),
				TEXT("save"), EVornicNewPortalConfirmTone::Primary, []() {});
		});
		Stack->OnReloadClicked.AddLambda([Unsaved]()
		{
			AskInPreview(VornicNewPortalLoc(TEXT("ReloadScene"), TEXT("Reload Scene?")), Unsaved, VornicNewPortalLoc(TEXT("Reload"), TEXT("Reload")),
				TEXT("rotate-ccw"), EVornicNewPortalConfirmTone::Danger, []() {});
		});
		Stack->OnHomeClicked.AddLambda([Unsaved]()
		{
			AskInPreview(VornicNewPortalLoc(TEXT("ReturnHome"), TEXT("Return Home?")), Unsaved, VornicNewPortalLoc(TEXT("Home"), TEXT("Home")), TEXT("house"),
				EVornicNewPortalConfirmTone::Danger, []() { TearDownSceneUIPreview(); });
		});
	}
	if (UVornicSceneUITopBar* Bar = Cast<UVornicSceneUITopBar>(Root->GetTopBar()))
	{
		Bar->OnWindowCloseRequested.AddLambda([Unsaved]()
		{
			AskInPreview(VornicNewPortalLoc(TEXT("ExitSceneTitle"), TEXT("Exit Scene?")), Unsaved, VornicNewPortalLoc(TEXT("Exit"), TEXT("Exit")), NAME_None,
				EVornicNewPortalConfirmTone::Danger, []() { TearDownSceneUIPreview(); });
		});
	}
	Player->SetShowMouseCursor(true);
	return Root;
}

void VornicSceneUIPreview::ToggleSceneUIPreview(UWorld* World)
{
	if (VornicSceneUIPreviewImpl::GSceneUIPreviewWidget.IsValid())
	{
		TearDownSceneUIPreview();
		return;
	}
	SpawnSceneUIPreview(World);
}
