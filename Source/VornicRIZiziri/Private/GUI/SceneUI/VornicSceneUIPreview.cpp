#include "GUI/SceneUI/VornicSceneUIPreview.h"

#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GUI/SceneUI/VornicSceneUIRoot.h"
#include "GUI/SceneUI/VornicSceneUITopBar.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "HAL/IConsoleManager.h"

namespace VornicSceneUIPreviewImpl
{
	TWeakObjectPtr<UVornicSceneUIRoot> GSceneUIPreviewWidget;
	TWeakObjectPtr<UVornicNewPortalDesktopConfirmModal> GSceneUIPreviewConfirm;

	FAutoConsoleCommandWithWorld GShowSceneUICmd(TEXT("Vornic.NewSceneUI"), TEXT("Toggle the new in-scene desktop UI (preview with demo data)."),
		FConsoleCommandWithWorldDelegate::CreateStatic(&VornicSceneUIPreview::ToggleSceneUIPreview));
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
	if (UVornicSceneUITopBar* Bar = Cast<UVornicSceneUITopBar>(Root->GetTopBar()))
	{
		Bar->OnWindowCloseRequested.AddLambda([]()
		{
			UVornicNewPortalDesktopConfirmModal* Confirm = GSceneUIPreviewConfirm.Get();
			if (!Confirm)
			{
				return;
			}
			Confirm->Open(VornicNewPortalLoc(TEXT("ExitSceneTitle"), TEXT("Exit Scene?")),
				VornicNewPortalLoc(TEXT("UnsavedChangesLost"), TEXT("Unsaved changes will be lost.")), VornicNewPortalLoc(TEXT("Exit"), TEXT("Exit")),
				[]() { TearDownSceneUIPreview(); }, NAME_None, EVornicNewPortalConfirmTone::Danger, VornicNewPortalLoc(TEXT("Cancel"), TEXT("Cancel")),
				nullptr);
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
