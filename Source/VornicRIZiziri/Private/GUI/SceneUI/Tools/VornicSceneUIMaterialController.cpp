/*
 * Runs the material editing side of the scene UI: the user picks a material actor in the edit
 * mode, and the panel's tabs and sliders then change that actor. Changes go straight to the actor
 * with authority, otherwise through the RPC caller, and an active collab session is told as well.
 * Slider edits pass through a per-key throttle, so type changes, selection changes and shutdown
 * flush what is still waiting. Captured materials form a second path with their own list, a
 * preview queue that renders one item at a time, and a bounded undo stack. BindRoot connects the
 * panel and UnbindRoot must receive the same root to disconnect it.
 */
#include "GUI/SceneUI/Tools/VornicSceneUIMaterialController.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Engine/World.h"
#include "GUI/SceneUI/Tools/VornicSceneUIColorPickerController.h"
#include "GUI/SceneUI/Tools/VornicSceneUIMaterialPanel.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"
#include "HAL/PlatformTime.h"
#include "Interaction/VornicEditMaterialMode.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/MaterialInterface.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Materials/VornicMaterialUtils.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"

namespace VornicSceneUIMaterialTables
{
	using FChange = void (AVornicMaterial::*)(float);
	using FServerChange = void (UVornicGlobalRpcCaller::*)(AVornicMaterial*, float);
	// Pairs a slider key with two member function pointers that take the same scaled value. The
	// keys must match those used in RefreshMaterialPanel, otherwise a slider would show a value
	// that it cannot change.
	struct FParam
	{
		const TCHAR* Key;
		FChange Local;
		FServerChange Server;
	};
	// Each slider key and the change it makes, on the actor with authority or through the relay.
	const FParam Params[] = {
		{TEXT("Material.Reflection"), &AVornicMaterial::Multicast_ChangeSpecular, &UVornicGlobalRpcCaller::Server_ChangeMaterialSpecular},
		{TEXT("Material.Roughness"), &AVornicMaterial::Multicast_ChangeRoughness, &UVornicGlobalRpcCaller::Server_ChangeMaterialRoughness},
		{TEXT("Material.Alpha"), &AVornicMaterial::Multicast_ChangeAlpha, &UVornicGlobalRpcCaller::Server_ChangeMaterialAlpha},
		{TEXT("Material.Emission"), &AVornicMaterial::Multicast_ChangeEmission, &UVornicGlobalRpcCaller::Server_ChangeMaterialEmission},
		{TEXT("Material.IOR"), &AVornicMaterial::Multicast_ChangeIOR, &UVornicGlobalRpcCaller::Server_ChangeMaterialIOR},
		{TEXT("Material.Strength"), &AVornicMaterial::Multicast_ChangeVisibleStrength, &UVornicGlobalRpcCaller::Server_ChangeMaterialVisibleStrength},
		{TEXT("Material.WaveSpeed"), &AVornicMaterial::Multicast_ChangeWaveSpeed, &UVornicGlobalRpcCaller::Server_ChangeMaterialWaveSpeed},
		{TEXT("Material.WaterDepth"), &AVornicMaterial::Multicast_ChangeWaterDepth, &UVornicGlobalRpcCaller::Server_ChangeMaterialWaterDepth},
		{TEXT("Material.WaveSize"), &AVornicMaterial::Multicast_ChangeWaterWaveSize, &UVornicGlobalRpcCaller::Server_ChangeMaterialWaterWaveSize},
		{TEXT("Material.Turbidity"), &AVornicMaterial::Multicast_ChangeWaterTurbidity, &UVornicGlobalRpcCaller::Server_ChangeMaterialWaterTurbidity},
		{TEXT("Material.FlakesScale"), &AVornicMaterial::Multicast_ChangeFlakesScale, &UVornicGlobalRpcCaller::Server_ChangeMaterialFlakesScale},
		{TEXT("Material.FlakesCoverage"), &AVornicMaterial::Multicast_ChangeFlakesCoverage, &UVornicGlobalRpcCaller::Server_ChangeMaterialFlakesCoverage},
	};

	// Linear search over the table. FName comparison ignores case, and a key without a row gives
	// nullptr, which callers must check.
	const FParam* FindParam(const FName& Key)
	{
		for (const FParam& Param : Params)
		{
			if (Key == FName(Param.Key))
			{
				return &Param;
			}
		}
		return nullptr;
	}

	// The type tab of each material type (Plastic for every type without its own tab).
	int32 TabOf(EVornicMaterialType Type)
	{
		// Indexed by the enum value minus one, so its order follows EVornicMaterialType. Value 3
		// reads Tabs[2] and gives tab 0, value 11 reads Tabs[10] and gives tab 3. A new or
		// reordered type needs this table and the range check below changed together.
		static const int32 Tabs[] = {2, 2, 0, 1, 1, 1, 0, 0, 0, 0, 3, 4, 4};
		const int32 T = int32(Type);
		return T >= 1 && T <= 13 ? Tabs[T - 1] : 0;
	}

	// Reads a scalar parameter by name. A null material and a parameter the material does not have
	// both give 0, so a slider falls back to its zero position.
	float Scalar(const UVornicBasicMaterial* Material, const TCHAR* Name)
	{
		float Value = 0.f;
		return Material && Material->GetScalarParameterValue(FMaterialParameterInfo(Name), Value) ? Value : 0.f;
	}

	// Also rejects an actor whose destruction has begun but which still passes IsValid, so no edit
	// is sent to it.
	bool IsValidLive(const AVornicMaterial* Material)
	{
		return IsValid(Material) && !Material->IsActorBeingDestroyed();
	}
}

// Looks the panel up afresh on each call instead of caching it. The result is null without an
// owner or root, or when the root's panel is of another class, so callers test it.
UVornicSceneUIMaterialPanel* UVornicSceneUIMaterialController::GetPanel() const
{
	return Owner && Owner->Root ? Cast<UVornicSceneUIMaterialPanel>(Owner->Root->MaterialPanel) : nullptr;
}

// Adds handlers without checking for earlier ones, so a second call for the same root without
// UnbindRoot would make each panel event run its handler twice.
void UVornicSceneUIMaterialController::BindRoot(UVornicSceneUIRootBase* Root)
{
	UVornicSceneUIMaterialPanel* Panel = Root ? Cast<UVornicSceneUIMaterialPanel>(Root->MaterialPanel) : nullptr;
	if (!Panel)
	{
		return;
	}
	Panel->OnMaterialTab.AddUObject(this, &UVornicSceneUIMaterialController::HandleMaterialTab);
	Panel->OnMaterialMetalSubTab.AddUObject(this, &UVornicSceneUIMaterialController::HandleMaterialMetalSubTab);
	Panel->OnMaterialWaterSubTab.AddUObject(this, &UVornicSceneUIMaterialController::HandleMaterialWaterSubTab);
	Panel->OnMaterialValue.AddUObject(this, &UVornicSceneUIMaterialController::HandleMaterialValue);
	Panel->OnCapturedToolChanged.AddUObject(this, &UVornicSceneUIMaterialController::HandleCapturedToolChanged);
	TWeakObjectPtr<UVornicSceneUIMaterialController> WeakThis(this);
	// The weak lambda is registered with this object as its owner, which is what lets
	// RemoveAll(this) in UnbindRoot find and remove it like the other bindings.
	Panel->OnRestoreClicked.AddWeakLambda(this, [WeakThis]() {
		if (UVornicSceneUIMaterialController* Self = WeakThis.Get())
		{
			Self->HandleRestoreClicked();
		}
	});
	Panel->OnCapturedSelected.AddUObject(this, &UVornicSceneUIMaterialController::HandleCapturedSelected);
}

void UVornicSceneUIMaterialController::UnbindRoot(UVornicSceneUIRootBase* Root)
{
	if (UVornicSceneUIMaterialPanel* Panel = Root ? Cast<UVornicSceneUIMaterialPanel>(Root->MaterialPanel) : nullptr)
	{
		Panel->OnMaterialTab.RemoveAll(this);
		Panel->OnMaterialMetalSubTab.RemoveAll(this);
		Panel->OnMaterialWaterSubTab.RemoveAll(this);
		Panel->OnMaterialValue.RemoveAll(this);
		Panel->OnCapturedToolChanged.RemoveAll(this);
		Panel->OnRestoreClicked.RemoveAll(this);
		Panel->OnCapturedSelected.RemoveAll(this);
	}
}

void UVornicSceneUIMaterialController::Shutdown()
{
	// Goes first, while the owner can still supply the RPC caller, so the last slider values are
	// sent instead of being lost with the timer cleared below.
	FlushMaterialEdits(true);
	if (UWorld* World = Owner ? Owner->GetWorldSafe() : nullptr)
	{
		World->GetTimerManager().ClearTimer(EditTimer);
		World->GetTimerManager().ClearTimer(PreviewTimer);
	}
	if (UVornicViewerSceneManager* Manager = PreviewManager.Get())
	{
		// A render may still be running. Unbinding keeps its report from reaching this controller
		// after shutdown.
		Manager->OnMaterialPreviewReady.Unbind();
	}
	PreviewManager.Reset();
	bCapturePreviewBusy = false;
	if (AVornicMaterial* Material = SelectedMaterial.Get())
	{
		Material->OnServerMaterialEdited.RemoveDynamic(this, &UVornicSceneUIMaterialController::HandleMaterialEditedRemotely);
	}
}

// Gives the mode that ExitMaterialMode would go back to. Outside material mode it returns false
// and leaves OutMode untouched.
bool UVornicSceneUIMaterialController::GetModeBeforeMaterial(uint8& OutMode) const
{
	if (!bInMaterialMode)
	{
		return false;
	}
	OutMode = uint8(PreviousInteractionMode);
	return true;
}

void UVornicSceneUIMaterialController::EnterMaterialMode()
{
	IVornicCharacterInterface* Character = Owner ? Owner->GetCharacter() : nullptr;
	if (bInMaterialMode || !Character)
	{
		return;
	}
	const EInteractionMode Current = Character->GetInteractionModeType();
	// Must be read before the switch below. If the character is already in EditMaterial, 0 is
	// stored instead, since going back to EditMaterial on exit would never leave the mode.
	PreviousInteractionMode = Current == EInteractionMode::EditMaterial ? 0 : int32(Current);
	Character->SetInteractionMode(EInteractionMode::EditMaterial);
	// The mode object is fetched after the switch because only then is it the edit mode that
	// reports picks. If the cast fails, material mode still starts, but without pick events.
	if (UVornicEditMaterialMode* Mode = Cast<UVornicEditMaterialMode>(Character->GetInteractionMode()))
	{
		EditMaterialMode = Mode;
		MaterialPickedHandle = Mode->OnMaterialPicked.AddUObject(this, &UVornicSceneUIMaterialController::HandleMaterialPicked);
	}
	else
	{
		EditMaterialMode.Reset();
	}
	bInMaterialMode = true;
	PushCapturedSwatches();
	if (UVornicSceneUIMaterialPanel* Panel = GetPanel())
	{
		Panel->SetCapturedTool(CapturedTool);
		// The editor controls and the captured tools exclude each other: sliders and tabs are
		// enabled only while no captured tool is active.
		Panel->SetEditorEnabled(CapturedTool.IsNone());
		Panel->SetHasSelection(SelectedMaterial.IsValid());
	}
	// The selection survives ExitMaterialMode, so on entering again the panel is filled from the
	// actor, which may have changed in the meantime.
	if (SelectedMaterial.IsValid())
	{
		RefreshMaterialPanel();
	}
}

void UVornicSceneUIMaterialController::ExitMaterialMode()
{
	if (!bInMaterialMode)
	{
		return;
	}
	// Cleared before the mode is switched, so a nested call made during that switch returns at the
	// check above.
	bInMaterialMode = false;
	if (UVornicEditMaterialMode* Mode = EditMaterialMode.Get(); Mode && MaterialPickedHandle.IsValid())
	{
		Mode->OnMaterialPicked.Remove(MaterialPickedHandle);
	}
	MaterialPickedHandle.Reset();
	EditMaterialMode.Reset();
	IVornicCharacterInterface* Character = Owner ? Owner->GetCharacter() : nullptr;
	// The earlier mode is restored only if the character is still in EditMaterial. If something
	// else has already chosen another mode, that choice stands.
	if (Character && Character->GetInteractionModeType() == EInteractionMode::EditMaterial)
	{
		Character->SetInteractionMode(EInteractionMode(PreviousInteractionMode));
	}
}

void UVornicSceneUIMaterialController::ResetCapturedTool()
{
	if (CapturedTool.IsNone())
	{
		return;
	}
	CapturedTool = NAME_None;
	if (UVornicSceneUIMaterialPanel* Panel = GetPanel())
	{
		Panel->SetCapturedTool(NAME_None);
		Panel->SetEditorEnabled(true);
	}
}

// Takes over the tool the panel reports. The name decides what the next pick or swatch click does:
// "Pick" and "Apply" are tested in HandleMaterialPicked, "Delete" in HandleCapturedSelected.
void UVornicSceneUIMaterialController::HandleCapturedToolChanged(FName Tool)
{
	CapturedTool = Tool;
	if (UVornicSceneUIMaterialPanel* Panel = GetPanel())
	{
		Panel->SetEditorEnabled(Tool.IsNone());
	}
}

// Runs the active captured tool on the picked actor first, then makes that actor the selection
// whatever the tool was. With no tool active, only the selection changes.
void UVornicSceneUIMaterialController::HandleMaterialPicked(AVornicMaterial* Material, const FString& Name)
{
	(void)Name;
	if (!VornicSceneUIMaterialTables::IsValidLive(Material))
	{
		return;
	}
	if (CapturedTool == FName(TEXT("Pick")))
	{
		// The list keeps a duplicate, so later edits to the picked actor do not alter the captured
		// one. A failed duplication adds neither a swatch nor an undo entry.
		if (UVornicBasicMaterial* Copy = FVornicMaterialUtils::DuplicateMaterial(Material->BasicMaterial, this))
		{
			const int32 Index = CapturedMaterials.Add(Copy);
			SelectedCapturedIndex = Index;
			PushCapturedSwatches();
			FVornicSceneUIMaterialUndoEntry Entry;
			Entry.Type = EVornicSceneUIMaterialUndoType::CaptureAdded;
			Entry.Captured = Copy;
			Entry.Index = Index;
			PushMaterialUndo(MoveTemp(Entry));
			if (!Copy->PreviewTexture)
			{
				// The swatch is already on the panel with its base color. The queue adds a
				// rendered picture later, and the swatches are then pushed again.
				PendingCapturePreviews.Add(Copy);
				ProcessNextCapturePreview();
			}
		}
	}
	else if (CapturedTool == FName(TEXT("Apply")) && CapturedMaterials.IsValidIndex(SelectedCapturedIndex) && CapturedMaterials[SelectedCapturedIndex])
	{
		FVornicSceneUIMaterialUndoEntry Entry;
		Entry.Type = EVornicSceneUIMaterialUndoType::Applied;
		Entry.Target = Material;
		// The snapshot has to be taken before CopyMaterialParams overwrites the actor's material,
		// because HandleRestoreClicked copies these parameters back.
		Entry.Original = FVornicMaterialUtils::DuplicateMaterial(Material->BasicMaterial, this);
		PushMaterialUndo(MoveTemp(Entry));
		if (Material->BasicMaterial)
		{
			FVornicMaterialUtils::CopyMaterialParams(CapturedMaterials[SelectedCapturedIndex], Material->BasicMaterial);
			Material->SetBasicMaterial(Material->BasicMaterial, true);
		}
	}

	AVornicMaterial* Old = SelectedMaterial.Get();
	if (Old && Old != Material)
	{
		// Waiting edits are stored by key alone. Without this flush, moving the same slider on the
		// new material would replace the old material's waiting value, which would then never be
		// sent.
		FlushMaterialEdits(true);
		Old->OnServerMaterialEdited.RemoveDynamic(this, &UVornicSceneUIMaterialController::HandleMaterialEditedRemotely);
	}
	SelectedMaterial = Material;
	// Removing before adding keeps exactly one binding when the same material is picked again;
	// AddDynamic does not accept a duplicate.
	Material->OnServerMaterialEdited.RemoveDynamic(this, &UVornicSceneUIMaterialController::HandleMaterialEditedRemotely);
	Material->OnServerMaterialEdited.AddDynamic(this, &UVornicSceneUIMaterialController::HandleMaterialEditedRemotely);
	if (UVornicSceneUIMaterialPanel* Panel = GetPanel())
	{
		Panel->SetHasSelection(true);
	}
	RefreshMaterialPanel();
}

// Turns a tab click into a type change on the selected actor. Tab numbers are the ones TabOf
// returns, and any number other than 1 to 4 means plastic.
void UVornicSceneUIMaterialController::HandleMaterialTab(int32 Tab)
{
	AVornicMaterial* Material = SelectedMaterial.Get();
	if (!Material)
	{
		return;
	}
	const EVornicMaterialType Type = Material->GetMaterialType_Internal();
	switch (Tab)
	{
	case 1:
		// Several types share this tab. Clicking it on a shiny metal or a metallic paint must not
		// turn the material into plain metal, so only the panel is brought back in line.
		if (Type == EVornicMaterialType::eVornicMetal || Type == EVornicMaterialType::eVornicShinyMetal || Type == EVornicMaterialType::eVornicMetallicPaint)
		{
			RefreshMaterialPanel();
		}
		else
		{
			ApplyMaterialType(EVornicMaterialType::eVornicMetal);
		}
		break;
	case 2:
		ApplyMaterialType(EVornicMaterialType::eVornicGlass);
		break;
	case 3:
		ApplyMaterialType(EVornicMaterialType::eVornicEmitter);
		break;
	case 4:
		// As with metal, open water stays open water when its own tab is clicked; only a material
		// from another tab becomes eVornicWater.
		if (Type == EVornicMaterialType::eVornicWater || Type == EVornicMaterialType::eVornicOpenWater)
		{
			RefreshMaterialPanel();
		}
		else
		{
			ApplyMaterialType(EVornicMaterialType::eVornicWater);
		}
		break;
	default:
		ApplyMaterialType(EVornicMaterialType::eVornicPlastic);
		break;
	}
}

void UVornicSceneUIMaterialController::HandleMaterialMetalSubTab(int32 SubTab)
{
	if (SelectedMaterial.IsValid())
	{
		ApplyMaterialType(SubTab == 1 ? EVornicMaterialType::eVornicMetallicPaint : EVornicMaterialType::eVornicMetal);
	}
}

void UVornicSceneUIMaterialController::HandleMaterialWaterSubTab(int32 SubTab)
{
	if (SelectedMaterial.IsValid())
	{
		ApplyMaterialType(SubTab == 1 ? EVornicMaterialType::eVornicOpenWater : EVornicMaterialType::eVornicWater);
	}
}

// Tells the collab session, then changes the type directly or by RPC. The refresh at the end reads
// whatever type the actor has at that moment; a later OnServerMaterialEdited refreshes the panel
// again.
void UVornicSceneUIMaterialController::ApplyMaterialType(EVornicMaterialType Type)
{
	AVornicMaterial* Material = SelectedMaterial.Get();
	if (!Material)
	{
		return;
	}
	// Waiting parameter edits belong to the type they were made on.
	FlushMaterialEdits(true);
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(Material))
	{
		Session->NotifyMaterialType(Material, Type);
	}
	if (Material->HasAuthority())
	{
		Material->Multicast_ChangeMaterialType(Type);
	}
	else if (UVornicGlobalRpcCaller* Rpc = Owner ? Owner->GetRpcCaller() : nullptr)
	{
		Rpc->Server_ChangeMaterialType(Material, Type);
	}
	RefreshMaterialPanel();
}

void UVornicSceneUIMaterialController::HandleMaterialValue(FName Key, float Value)
{
	AVornicMaterial* Material = SelectedMaterial.Get();
	if (!Material)
	{
		return;
	}
	// The lambda may run at once or later from the timer, so it looks up the session, the
	// authority and the RPC caller when it runs. It works on the Target passed in, which stays the
	// material the slider was moved on even if the selection has changed.
	SendMaterialEdit(Key, Material, [this, Key, Value](AVornicMaterial* Target) {
		if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(Target))
		{
			// The session receives the unscaled slider value, and it does so before the table
			// lookup, so a key without a table row is still reported there.
			Session->NotifyMaterialValue(Target, Key, Value);
		}
		const VornicSceneUIMaterialTables::FParam* Param = VornicSceneUIMaterialTables::FindParam(Key);
		if (!Param)
		{
			return;
		}
		// Sliders work in percent, the change functions in fractions: 35 is sent as 0.35.
		const float Scaled = Value / 100.f;
		if (Target->HasAuthority())
		{
			(Target->*(Param->Local))(Scaled);
		}
		else if (UVornicGlobalRpcCaller* Rpc = Owner ? Owner->GetRpcCaller() : nullptr)
		{
			(Rpc->*(Param->Server))(Target, Scaled);
		}
	});
}

// Limits sending to one edit per key and EditInterval while making sure the last value arrives. If
// a slider gives 10, 20 and 30 within one interval, 10 goes out at once, 20 waits and is replaced
// by 30, and 30 is sent when the interval ends. Different keys do not delay each other.
void UVornicSceneUIMaterialController::SendMaterialEdit(FName Key, AVornicMaterial* Material, TFunction<void(AVornicMaterial*)> Send)
{
	if (!VornicSceneUIMaterialTables::IsValidLive(Material) || !Send)
	{
		return;
	}
	const double Now = FPlatformTime::Seconds();
	const double* Last = LastEditSent.Find(Key);
	UWorld* World = Owner ? Owner->GetWorldSafe() : nullptr;
	// Without a world no timer could deliver the edit later, so it is sent immediately. Last
	// points into LastEditSent and must not be used after the Add below, which may move the
	// entries.
	if (!Last || Now - *Last >= EditInterval || !World)
	{
		// A value still waiting for this key is older than the one being sent. Left in place, it
		// would go out afterwards and undo the newer one.
		WaitingEdits.Remove(Key);
		LastEditSent.Add(Key, Now);
		Send(Material);
		return;
	}
	WaitingEdits.Add(Key, FWaitingEdit{Material, MoveTemp(Send)});
	ArmEditTimer();
}

// Sets one shared timer for the waiting edit that falls due first. Setting it again on the same
// handle replaces the earlier timer, so it can be called after each change to WaitingEdits.
void UVornicSceneUIMaterialController::ArmEditTimer()
{
	UWorld* World = Owner ? Owner->GetWorldSafe() : nullptr;
	if (!World || WaitingEdits.IsEmpty())
	{
		return;
	}
	const double Now = FPlatformTime::Seconds();
	double Next = EditInterval;
	for (const TPair<FName, FWaitingEdit>& Pair : WaitingEdits)
	{
		const double* Last = LastEditSent.Find(Pair.Key);
		// The time left for this key. With an interval of 0.1 s and a last send 0.07 s ago, 0.03 s
		// remain; a key with no recorded send is due now.
		Next = FMath::Min(Next, Last ? *Last + EditInterval - Now : 0.0);
	}
	// The bound false makes the timer send only due edits. The lower limit of 0.005 s matters
	// because SetTimer with a rate of zero or less clears the timer instead of starting it.
	World->GetTimerManager().SetTimer(EditTimer, FTimerDelegate::CreateUObject(this, &UVornicSceneUIMaterialController::FlushMaterialEdits, false),
		float(FMath::Max(Next, 0.005)), false);
}

// Sends the waiting edits that are due, or all of them with bAll, then sets the timer for those
// that remain.
void UVornicSceneUIMaterialController::FlushMaterialEdits(bool bAll)
{
	const double Now = FPlatformTime::Seconds();
	// Due edits are moved out of the map before any is sent, so a Send that leads back into
	// SendMaterialEdit cannot change WaitingEdits during the iteration.
	TArray<TPair<FName, FWaitingEdit>> Due;
	for (auto It = WaitingEdits.CreateIterator(); It; ++It)
	{
		const double* Last = LastEditSent.Find(It->Key);
		// The 0.0005 s tolerance accepts a timer that fires slightly early; without it the edit
		// would have to wait for another timer round.
		if (bAll || !Last || Now - *Last >= EditInterval - 0.0005)
		{
			Due.Emplace(It->Key, MoveTemp(It->Value));
			It.RemoveCurrent();
		}
	}
	for (TPair<FName, FWaitingEdit>& Edit : Due)
	{
		LastEditSent.Add(Edit.Key, Now);
		// The material may have been destroyed while its edit waited. Such an edit is dropped.
		if (AVornicMaterial* Material = Edit.Value.Material.Get(); VornicSceneUIMaterialTables::IsValidLive(Material))
		{
			Edit.Value.Send(Material);
		}
	}
	ArmEditTimer();
}

void UVornicSceneUIMaterialController::HandleMaterialEditedRemotely()
{
	RefreshMaterialPanel();
}

// Copies the selected actor's state to the panel: tab, sub-tabs, color slots, then each slider's
// visibility and value. Without a panel, a selection or a basic material it changes nothing.
void UVornicSceneUIMaterialController::RefreshMaterialPanel()
{
	using namespace VornicSceneUIMaterialTables;
	UVornicSceneUIMaterialPanel* Panel = GetPanel();
	AVornicMaterial* Material = SelectedMaterial.Get();
	UVornicBasicMaterial* Basic = Material ? Material->BasicMaterial : nullptr;
	if (!Panel || !Basic)
	{
		return;
	}
	using EType = EVornicMaterialType;
	const EType T = Material->GetMaterialType_Internal();
	const bool bPaint = T == EType::eVornicMetallicPaint;
	const bool bWater = T == EType::eVornicWater || T == EType::eVornicOpenWater;
	Panel->SetActiveTab(TabOf(T));
	Panel->SetMetalSubTab(bPaint ? 1 : 0);
	Panel->SetMetalSubTabAllowed(T == EType::eVornicMetal || bPaint);
	Panel->SetWaterSubTab(T == EType::eVornicOpenWater ? 1 : 0);
	Panel->SetColorSlotCount(bPaint ? 2 : 1);
	// Only metallic paint has a second color slot. For other types slot 0 is made active, so the
	// panel does not stay on a slot that is no longer offered.
	if (!bPaint)
	{
		Panel->SetActiveColorSlot(0);
	}
	if (UVornicSceneUIColorPickerController* Picker = Owner ? Owner->ColorPickerController : nullptr)
	{
		Picker->PushMaterialColorToPanel();
	}

	// The value is set even when the slider is hidden, so a slider that appears later does not
	// carry a number from another material.
	auto Show = [Panel](const TCHAR* Key, bool bShown, float Value) {
		Panel->SetSliderVisible(Key, bShown);
		Panel->SetSliderValue(Key, Value);
	};
	float Specular = 0.f;
	const bool bSpecular = FVornicMaterialUtils::GetSpecular(Basic, Specular);
	Show(TEXT("Material.Reflection"), bSpecular, bSpecular ? Specular * 100.f : 0.f);
	float Roughness = 0.f;
	const bool bRough = FVornicMaterialUtils::GetRoughness(Basic, Roughness);
	const bool bTextureTypes = T == EType::eVornicDefault || T == EType::eVornicMetal || T == EType::eVornicPlastic;
	// For these three types a roughness texture hides the slider; other types show it whenever the
	// material reports a roughness.
	Show(TEXT("Material.Roughness"), bRough && !(bTextureTypes && FVornicMaterialUtils::HasRoughnessTexture(Basic)), bRough ? Roughness * 100.f : 0.f);
	float IOR = 0.f;
	const bool bIOR = FVornicMaterialUtils::GetIOR(Basic, IOR);
	// The slider covers an index of refraction from 0 to 2 as 0 to 100: 1.5 * 0.5 * 100 gives 75.
	Show(TEXT("Material.IOR"), bIOR, bIOR ? IOR * 0.5f * 100.f : 0.f);
	Show(TEXT("Material.Alpha"), FVornicMaterialUtils::CanEditAlpha(Basic), FVornicMaterialUtils::GetAlpha(Basic) * 100.f);
	// Alpha starts at 0 because GetMax also takes alpha into account. Starting from 1, a material
	// without emission would show 100.
	FLinearColor Emission(0.f, 0.f, 0.f, 0.f);
	FVornicMaterialUtils::GetEmission(Basic, Emission);
	Show(TEXT("Material.Emission"), T == EType::eVornicDefault || T == EType::eVornicPlastic, Emission.GetMax() * 100.f);
	Show(TEXT("Material.Strength"), T == EType::eVornicEmitter, Scalar(Basic, TEXT("VisibleStrenth")));
	Show(TEXT("Material.FlakesScale"), bPaint, Scalar(Basic, TEXT("FlakesScale")) * 100.f);
	Show(TEXT("Material.FlakesCoverage"), bPaint, Scalar(Basic, TEXT("FlakeColorPower")) * 100.f);
	Show(TEXT("Material.WaveSpeed"), bWater, Scalar(Basic, TEXT("WaveSpeed")) * 100.f);
	// Depth is divided by 1000 before it becomes a percentage, so 500 shows as 50. Wave size uses
	// 100 and turbidity 10 in the same way: a turbidity of 5 also shows as 50.
	Show(TEXT("Material.WaterDepth"), bWater, Scalar(Basic, TEXT("WaterDepth")) * 0.001f * 100.f);
	Show(TEXT("Material.WaveSize"), bWater, Scalar(Basic, TEXT("WaveSize")) * 0.01f * 100.f);
	Show(TEXT("Material.Turbidity"), bWater, Scalar(Basic, TEXT("Turbidity")) * 0.1f * 100.f);
}

// Builds one swatch for each captured entry, with black for a null one, so a swatch index from the
// panel is also the index into CapturedMaterials.
void UVornicSceneUIMaterialController::PushCapturedSwatches()
{
	UVornicSceneUIMaterialPanel* Panel = GetPanel();
	if (!Panel)
	{
		return;
	}
	TArray<FVornicSceneUICapturedSwatch> Swatches;
	Swatches.Reserve(CapturedMaterials.Num());
	for (UVornicBasicMaterial* Captured : CapturedMaterials)
	{
		FVornicSceneUICapturedSwatch& Swatch = Swatches.AddDefaulted_GetRef();
		if (Captured)
		{
			Swatch.Preview = Captured->PreviewTexture;
			Swatch.Color = FVornicMaterialUtils::GetBaseColor(Captured);
		}
		else
		{
			Swatch.Color = FLinearColor(0.f, 0.f, 0.f, 1.f);
		}
	}
	Panel->SetCapturedMaterials(Swatches, SelectedCapturedIndex);
}

// Starts at most one render, as the manager has a single ready delegate. The running material
// stays at index 0 until HandleMaterialCaptureReady removes it; new captures are only appended, so
// that place does not shift.
void UVornicSceneUIMaterialController::ProcessNextCapturePreview()
{
	while (!bCapturePreviewBusy && !PendingCapturePreviews.IsEmpty())
	{
		AVornicViewerGameState* State = Owner ? Owner->GetGameState() : nullptr;
		UVornicViewerSceneManager* Manager = State ? State->GetSceneManager() : nullptr;
		UVornicBasicMaterial* First = PendingCapturePreviews[0];
		if (!Manager || !First)
		{
			PendingCapturePreviews.RemoveAt(0);
			return;
		}
		// Without a capture actor the render cannot start: that material is given up, the next tried.
		if (!Manager->GetSceneCapture())
		{
			PendingCapturePreviews.RemoveAt(0);
			continue;
		}
		// The busy flag, the delegate and the timeout are all set before the capture starts, so a
		// report that arrives during the call itself is handled correctly.
		bCapturePreviewBusy = true;
		PreviewManager = Manager;
		Manager->OnMaterialPreviewReady.BindUObject(this, &UVornicSceneUIMaterialController::HandleMaterialCaptureReady);
		if (UWorld* World = Owner->GetWorldSafe())
		{
			World->GetTimerManager().SetTimer(PreviewTimer, FTimerDelegate::CreateUObject(this, &UVornicSceneUIMaterialController::DropRunningPreview),
				PreviewTimeout, false);
		}
		Manager->CaptureMaterailPreview(First);
	}
}

// Ends the running preview, whether it reported or timed out: frees the delegate and timer,
// removes the front of the queue, shows the new picture and starts the next render. The busy flag
// must be cleared first, or ProcessNextCapturePreview would do nothing.
void UVornicSceneUIMaterialController::HandleMaterialCaptureReady()
{
	bCapturePreviewBusy = false;
	if (UVornicViewerSceneManager* Manager = PreviewManager.Get(); Manager && Manager->OnMaterialPreviewReady.IsBound())
	{
		Manager->OnMaterialPreviewReady.Unbind();
	}
	PreviewManager.Reset();
	if (UWorld* World = Owner ? Owner->GetWorldSafe() : nullptr)
	{
		World->GetTimerManager().ClearTimer(PreviewTimer);
	}
	if (!PendingCapturePreviews.IsEmpty())
	{
		PendingCapturePreviews.RemoveAt(0);
	}
	PushCapturedSwatches();
	ProcessNextCapturePreview();
}

void UVornicSceneUIMaterialController::DropRunningPreview()
{
	if (!bCapturePreviewBusy)
	{
		return;
	}
	UE_LOG(LogTemp, Warning, TEXT("Material preview did not report within %.0f s; it is dropped"), PreviewTimeout);
	// Uses the normal completion path so that one silent render does not block the queue. The
	// dropped material keeps its swatch and base color.
	HandleMaterialCaptureReady();
}

void UVornicSceneUIMaterialController::HandleCapturedSelected(int32 Index)
{
	if (CapturedTool != FName(TEXT("Delete")))
	{
		// Stored without a range check; HandleMaterialPicked tests the index before it applies the
		// material.
		SelectedCapturedIndex = Index;
		return;
	}
	if (!CapturedMaterials.IsValidIndex(Index))
	{
		return;
	}
	// The entry takes the material and its position before RemoveAt, because both are needed to
	// put it back.
	FVornicSceneUIMaterialUndoEntry Entry;
	Entry.Type = EVornicSceneUIMaterialUndoType::CaptureDeleted;
	Entry.Captured = CapturedMaterials[Index];
	Entry.Index = Index;
	PushMaterialUndo(MoveTemp(Entry));
	CapturedMaterials.RemoveAt(Index);
	// Keeps the selection inside the shorter list: with index 2 selected, deleting one of three
	// entries gives 1. For an empty list the inner result is -1 and is raised to 0.
	SelectedCapturedIndex = FMath::Max(0, FMath::Min(SelectedCapturedIndex, CapturedMaterials.Num() - 1));
	PushCapturedSwatches();
}

void UVornicSceneUIMaterialController::PushMaterialUndo(FVornicSceneUIMaterialUndoEntry&& Entry)
{
	// At the limit the oldest entry makes room, so the most recent steps remain restorable.
	if (MaterialUndoStack.Num() >= MaxUndoEntries)
	{
		MaterialUndoStack.RemoveAt(0);
	}
	MaterialUndoStack.Add(MoveTemp(Entry));
}

// Undoes the newest step and discards its entry. There is no redo, and an entry whose target actor
// is gone is used up without effect.
void UVornicSceneUIMaterialController::HandleRestoreClicked()
{
	if (MaterialUndoStack.IsEmpty())
	{
		return;
	}
	const FVornicSceneUIMaterialUndoEntry Entry = MaterialUndoStack.Pop();
	switch (Entry.Type)
	{
	case EVornicSceneUIMaterialUndoType::Applied:
		if (AVornicMaterial* Target = Entry.Target.Get(); Target && Entry.Original && Target->BasicMaterial)
		{
			FVornicMaterialUtils::CopyMaterialParams(Entry.Original, Target->BasicMaterial);
			Target->SetBasicMaterial(Target->BasicMaterial, true);
		}
		break;
	case EVornicSceneUIMaterialUndoType::CaptureDeleted:
		if (Entry.Captured)
		{
			// The list may have become shorter since the deletion, so the old position is limited
			// to its end: index 4 in a list of two inserts at 2. The restored material becomes the
			// selected one.
			CapturedMaterials.Insert(Entry.Captured, FMath::Max(0, FMath::Min(Entry.Index, CapturedMaterials.Num())));
			SelectedCapturedIndex = FMath::Max(0, FMath::Min(Entry.Index, CapturedMaterials.Num() - 1));
			PushCapturedSwatches();
		}
		break;
	case EVornicSceneUIMaterialUndoType::CaptureAdded:
		if (Entry.Captured)
		{
			// Removes by pointer, not by the stored index, so the right material goes even if its
			// position has changed.
			CapturedMaterials.Remove(Entry.Captured);
			SelectedCapturedIndex = FMath::Max(0, FMath::Min(SelectedCapturedIndex, CapturedMaterials.Num() - 1));
			PushCapturedSwatches();
		}
		break;
	}
}
