/*
 * Carries colours between the material and environment panels and the scene. A picked environment
 * colour is written into the render info and applied through the environment controller, while a
 * material colour goes through the material controller's edit queue to the server or straight to
 * all clients. In the other direction, switching the material's colour slot loads that slot's
 * colour into the panel. An active collaboration session is told of both kinds of edit.
 */
#include "GUI/SceneUI/Tools/VornicSceneUIColorPickerController.h"

#include "Characters/VornicGlobalRpcCaller.h"
#include "Engine/World.h"
#include "GUI/SceneUI/Tools/VornicSceneUIMaterialController.h"
#include "GUI/SceneUI/Tools/VornicSceneUIMaterialPanel.h"
#include "GUI/SceneUI/Tools/VornicSceneUIEnvironmentController.h"
#include "GUI/SceneUI/Tools/VornicSceneUIEnvironmentPanel.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Materials/MaterialInterface.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Materials/VornicMaterialUtils.h"
#include "System/VornicViewerGameState.h"

// Each panel is bound on its own, so a root with only one of them still works. UnbindRoot mirrors
// this and should come before a second bind, which would add the handlers again.
void UVornicSceneUIColorPickerController::BindRoot(UVornicSceneUIRootBase* Root)
{
	if (UVornicSceneUIMaterialPanel* Panel = Root ? Cast<UVornicSceneUIMaterialPanel>(Root->MaterialPanel) : nullptr)
	{
		Panel->OnMaterialColorSlot.AddUObject(this, &UVornicSceneUIColorPickerController::HandleMaterialColorSlot);
		Panel->OnMaterialColor.AddUObject(this, &UVornicSceneUIColorPickerController::HandleMaterialColor);
	}
	if (UVornicSceneUIEnvironmentPanel* Panel = Root ? Cast<UVornicSceneUIEnvironmentPanel>(Root->EnvironmentPanel) : nullptr)
	{
		Panel->OnEnvColor.AddUObject(this, &UVornicSceneUIColorPickerController::HandleEnvColor);
	}
}

void UVornicSceneUIColorPickerController::UnbindRoot(UVornicSceneUIRootBase* Root)
{
	if (UVornicSceneUIMaterialPanel* Panel = Root ? Cast<UVornicSceneUIMaterialPanel>(Root->MaterialPanel) : nullptr)
	{
		Panel->OnMaterialColorSlot.RemoveAll(this);
		Panel->OnMaterialColor.RemoveAll(this);
	}
	if (UVornicSceneUIEnvironmentPanel* Panel = Root ? Cast<UVornicSceneUIEnvironmentPanel>(Root->EnvironmentPanel) : nullptr)
	{
		Panel->OnEnvColor.RemoveAll(this);
	}
}

// Starts from EditBase, replaces the one colour the key names and applies the whole render info,
// so the other settings keep their values. The background key has two targets: with BackplateType
// 1 it sets SphericalColor, otherwise BackgroundColor. An unknown key applies nothing.
void UVornicSceneUIColorPickerController::HandleEnvColor(FName Key, FLinearColor Color)
{
	UVornicSceneUIEnvironmentController* Environment = Owner ? Cast<UVornicSceneUIEnvironmentController>(Owner->EnvironmentController) : nullptr;
	AVornicViewerGameState* State = Environment ? Environment->GetGameState() : nullptr;
	// Colour events raised while the environment controller refreshes are not user edits to apply,
	// so they are dropped here.
	if (!State || Environment->bRefreshing)
	{
		return;
	}
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(State))
	{
		Session->NotifyEnvColor(Key, Color);
	}
	FVornicRenderInfo Info = Environment->EditBase();
	if (Key == FName(TEXT("Env.HDRColor")))
	{
		Info.EnvironmentColor = Color;
	}
	else if (Key == FName(TEXT("Env.FogColor")))
	{
		Info.FogColor = Color;
	}
	else if (Key == FName(TEXT("Env.BackgroundColor")))
	{
		(Info.BackplateType == 1 ? Info.SphericalColor : Info.BackgroundColor) = Color;
	}
	else
	{
		return;
	}
	Environment->ApplyRenderInfo(Info);
}

namespace VornicSceneUIColorPickerParts
{
	UVornicSceneUIMaterialPanel* MaterialPanelOf(const UVornicSceneUIController* Owner)
	{
		return Owner && Owner->Root ? Cast<UVornicSceneUIMaterialPanel>(Owner->Root->MaterialPanel) : nullptr;
	}

	UVornicSceneUIMaterialController* MaterialToolOf(const UVornicSceneUIController* Owner)
	{
		return Owner ? Cast<UVornicSceneUIMaterialController>(Owner->MaterialController) : nullptr;
	}
}

// The slot argument is not needed, because PushMaterialColorToPanel reads the active slot from the
// panel itself.
void UVornicSceneUIColorPickerController::HandleMaterialColorSlot(int32 Slot)
{
	(void)Slot;
	PushMaterialColorToPanel();
}

void UVornicSceneUIColorPickerController::PushMaterialColorToPanel()
{
	UVornicSceneUIMaterialPanel* Panel = VornicSceneUIColorPickerParts::MaterialPanelOf(Owner);
	UVornicSceneUIMaterialController* Tool = VornicSceneUIColorPickerParts::MaterialToolOf(Owner);
	AVornicMaterial* Material = Tool ? Tool->SelectedMaterial.Get() : nullptr;
	UVornicBasicMaterial* Basic = Material ? Material->BasicMaterial : nullptr;
	if (!Panel || !Basic)
	{
		return;
	}
	FLinearColor Color = FVornicMaterialUtils::GetBaseColor(Basic);
	// Slot 1 shows the flakes colour if the material has that parameter. Otherwise the base colour
	// read above stands, as it does for the other slots.
	if (Panel->ActiveColorSlot == 1)
	{
		FLinearColor Flakes;
		if (Basic->GetVectorParameterValue(FMaterialParameterInfo(TEXT("FlakesColor")), Flakes))
		{
			Color = Flakes;
		}
	}
	// The panel gets an opaque colour: a base colour with alpha 0.3 is passed on with alpha 1.
	Color.A = 1.f;
	Panel->SetMaterialColor(Color);
}

// Queues a colour edit for the selected material and ignores the key. Without a panel the edit
// goes to slot 0. A null tool also gives a null material, so the check below covers both.
void UVornicSceneUIColorPickerController::HandleMaterialColor(FName Key, FLinearColor Color)
{
	(void)Key;
	UVornicSceneUIMaterialController* Tool = VornicSceneUIColorPickerParts::MaterialToolOf(Owner);
	AVornicMaterial* Material = Tool ? Tool->SelectedMaterial.Get() : nullptr;
	if (!Material)
	{
		return;
	}
	const UVornicSceneUIMaterialPanel* Panel = VornicSceneUIColorPickerParts::MaterialPanelOf(Owner);
	const int32 Slot = Panel ? Panel->ActiveColorSlot : 0;
	// One waiting edit per colour slot, sent at most every 0.1 s like the parameter edits.
	const FName EditKey(*FString::Printf(TEXT("Material.Color.%d"), Slot));
	TWeakObjectPtr<UVornicSceneUIColorPickerController> WeakThis(this);
	// Colour and slot are captured by value, so a waiting edit still goes to the slot it was
	// picked for if the user switches slots before it is sent.
	Tool->SendMaterialEdit(EditKey, Material, [WeakThis, Color, Slot](AVornicMaterial* Target) {
		if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(Target))
		{
			Session->NotifyMaterialColor(Target, Color, Slot);
		}
		// With authority the change is multicast directly; a client has to ask the server through
		// the RPC caller, and sends nothing if this controller or its owner is gone.
		if (Target->HasAuthority())
		{
			Target->Multicast_ChangeMaterialColor(Color, Slot);
		}
		else if (UVornicGlobalRpcCaller* Rpc = WeakThis.IsValid() && WeakThis->Owner ? WeakThis->Owner->GetRpcCaller() : nullptr)
		{
			Rpc->Server_ChangeMaterialColor(Target, Color, Slot);
		}
	});
}
