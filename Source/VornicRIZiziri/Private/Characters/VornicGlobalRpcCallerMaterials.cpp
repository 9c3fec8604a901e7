// The relay's material, light, scene-state, text-field and AI-audio calls.
#include "Characters/VornicGlobalRpcCaller.h"

#include "AI/VornicAiAgent.h"
#include "Characters/VornicController.h"
#include "Characters/VornicRoomTexts.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Engine/Engine.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Dom/JsonObject.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Materials/VornicMaterialUtils.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "SceneNodes/VornicLightSourceNode.h"
#include "SceneNodes/VornicLightUtils.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/VornicVariableWriterNode.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "System/VornicViewerGameState.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicRpcMaterials, Log, All);

namespace
{
	// Accepts null, so callers can pass a reference straight from a call. The second test also
	// turns away an actor whose destruction has begun but which still exists as an object.
	template <typename T>
	bool IsLive(const T* Actor)
	{
		return IsValid(Actor) && !Actor->IsActorBeingDestroyed();
	}

	// Condensed JSON text of the object; empty without one.
	FString ToCondensedText(const TSharedPtr<FJsonObject>& Object)
	{
		FString Text;
		if (Object.IsValid())
		{
			const TSharedRef<TJsonWriter<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>> Writer =
				TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text);
			// A failed write can leave half an object in Text. It is cleared so that callers see
			// one sign of failure, the empty text, the same as for a missing object.
			if (!FJsonSerializer::Serialize(Object.ToSharedRef(), Writer))
			{
				Text.Reset();
			}
		}
		return Text;
	}

	// The object a non-empty text holds; null for anything that is not a JSON object.
	TSharedPtr<FJsonObject> ParseObject(const FString& Text)
	{
		TSharedPtr<FJsonObject> Object;
		// Valid JSON is not enough: "[1,2]" parses as an array, yields no object and so gives
		// null, just like broken text.
		if (Text.IsEmpty() || !FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Text), Object) || !Object.IsValid())
		{
			return nullptr;
		}
		return Object;
	}
}

// Lights ------------------------------------------------------------------------------------------

void UVornicGlobalRpcCaller::Client_LightUpdate_Implementation(AVornicLightSourceNode* InLight, const FString& InLightProperties)
{
	// Empty text is normal and ends without a warning: Server_UpdateLightForLateUser sends its
	// answer even when the light gave no JSON. The light itself may also be missing on this
	// client.
	if (!IsLive(InLight) || InLightProperties.IsEmpty())
	{
		return;
	}
	TSharedPtr<FJsonObject> Json = ParseObject(InLightProperties);
	if (!Json.IsValid())
	{
		UE_LOG(LogVornicRpcMaterials, Warning, TEXT("Light update ignored: the text is not a JSON object"));
		return;
	}
	// The parsed object replaces the light's earlier JSON as a whole; fields absent from the text
	// are not carried over from it.
	InLight->LightJson = Json;
}

void UVornicGlobalRpcCaller::Server_UpdateLightForLateUser_Implementation(AVornicLightSourceNode* InLight, AVornicController* /*InUser*/)
{
	// The settings go back to the relay's own player, whoever the call names.
	if (!IsLive(InLight) || !IsLive(GetOwningController()))
	{
		return;
	}
	Client_LightUpdate(InLight, ToCondensedText(FVornicLightUtils::ToJsonObject(InLight->LightComponent)));
}

// Materials ---------------------------------------------------------------------------------------

void UVornicGlobalRpcCaller::Client_MaterialUpdate_Implementation(AVornicMaterial* InMaterial, const FString& InMaterialProperties)
{
	if (!IsLive(InMaterial) || InMaterialProperties.IsEmpty())
	{
		return;
	}
	TSharedPtr<FJsonObject> Json = ParseObject(InMaterialProperties);
	if (!Json.IsValid())
	{
		UE_LOG(LogVornicRpcMaterials, Warning, TEXT("Material update ignored: the text is not a JSON object"));
		return;
	}
	// The JSON has to be in place before FinalizeLoad runs, or the load would finish without the
	// state just received.
	InMaterial->PendingMaterialJson = Json;
	InMaterial->FinalizeLoad();
}

void UVornicGlobalRpcCaller::Server_UpdateMaterialForLateUser_Implementation(AVornicMaterial* InMaterial, AVornicController* /*InUser*/)
{
	// The state goes back to the relay's own player, whoever the call names.
	if (!IsLive(InMaterial) || !IsLive(GetOwningController()))
	{
		return;
	}
	// A material that yields no JSON gives empty text, and then no answer is sent. The light call
	// above sends its empty text and leaves the check to the client.
	const FString Text = ToCondensedText(FVornicMaterialUtils::ToJsonObject(InMaterial->BasicMaterial));
	if (!Text.IsEmpty())
	{
		Client_MaterialUpdate(InMaterial, Text);
	}
}

// Defines the server side of a call that hands one float to a material's multicast. The value goes
// on unchanged, and a null or dying material drops the call. A new float setting needs one more
// line in the list below plus the matching declarations in the two classes.
#define VORNIC_RELAY_MATERIAL_FLOAT(CallName, MulticastName) \
	void UVornicGlobalRpcCaller::CallName##_Implementation(AVornicMaterial* Material, float Value) \
	{ \
		if (IsLive(Material)) \
		{ \
			Material->MulticastName(Value); \
		} \
	}

// For example, Server_ChangeMaterialIOR with 1.5 on a live material runs Multicast_ChangeIOR(1.5).
// Both names in a line must fit together by hand: swapping two multicasts would still compile, as
// they are called alike with one float.
VORNIC_RELAY_MATERIAL_FLOAT(Server_ChangeMaterialFlakesCoverage, Multicast_ChangeFlakesCoverage)
VORNIC_RELAY_MATERIAL_FLOAT(Server_ChangeMaterialFlakesScale, Multicast_ChangeFlakesScale)
VORNIC_RELAY_MATERIAL_FLOAT(Server_ChangeMaterialWaterTurbidity, Multicast_ChangeWaterTurbidity)
VORNIC_RELAY_MATERIAL_FLOAT(Server_ChangeMaterialWaterWaveSize, Multicast_ChangeWaterWaveSize)
VORNIC_RELAY_MATERIAL_FLOAT(Server_ChangeMaterialWaterDepth, Multicast_ChangeWaterDepth)
VORNIC_RELAY_MATERIAL_FLOAT(Server_ChangeMaterialWaveSpeed, Multicast_ChangeWaveSpeed)
VORNIC_RELAY_MATERIAL_FLOAT(Server_ChangeMaterialVisibleStrength, Multicast_ChangeVisibleStrength)
VORNIC_RELAY_MATERIAL_FLOAT(Server_ChangeMaterialIOR, Multicast_ChangeIOR)
VORNIC_RELAY_MATERIAL_FLOAT(Server_ChangeMaterialAlpha, Multicast_ChangeAlpha)
VORNIC_RELAY_MATERIAL_FLOAT(Server_ChangeMaterialEmission, Multicast_ChangeEmission)
VORNIC_RELAY_MATERIAL_FLOAT(Server_ChangeMaterialRoughness, Multicast_ChangeRoughness)
VORNIC_RELAY_MATERIAL_FLOAT(Server_ChangeMaterialSpecular, Multicast_ChangeSpecular)

#undef VORNIC_RELAY_MATERIAL_FLOAT

void UVornicGlobalRpcCaller::Server_ChangeMaterialColor_Implementation(AVornicMaterial* Material, FLinearColor NewColor, int32 ColorIndex)
{
	if (IsLive(Material))
	{
		Material->Multicast_ChangeMaterialColor(NewColor, ColorIndex);
	}
}

void UVornicGlobalRpcCaller::Server_ChangeMaterialType_Implementation(AVornicMaterial* Material, EVornicMaterialType MaterialType)
{
	if (IsLive(Material))
	{
		Material->Multicast_ChangeMaterialType(MaterialType);
	}
}

// Scene states and text fields --------------------------------------------------------------------

void UVornicGlobalRpcCaller::Server_ApplySceneState_Implementation(FVornicGUID SceneStateGuid)
{
	// The GUID is used twice: its package ID picks the package, then the whole GUID picks the
	// state within it. Each step passes null on, so a missing link anywhere ends in the single
	// test below and nothing is applied.
	AVornicViewerGameState* GameState = GetViewerGameState();
	UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	UVornicPackage* Package = IsValid(Data) ? Data->GetPackage(SceneStateGuid.PackageID) : nullptr;
	AVornicSceneState* State = Package ? Package->FindSceneState(SceneStateGuid) : nullptr;
	if (IsLive(State))
	{
		State->Apply();
	}
}

void UVornicGlobalRpcCaller::Server_SetTextFieldValue_Implementation(const FString& Value, FVornicGUID VariableGUID,
	AVornicVariableWriterNode* TextFieldWidget)
{
	// The typed text is the user's: only its length is logged.
	UE_LOG(LogVornicRpcMaterials, Verbose, TEXT("Text field value for %s (%d characters)"), *VariableGUID.ToString(), Value.Len());
	// Every player is sent the value the field shows: what the user types there, the field's last
	// value in place of one that waits.
	TWeakObjectPtr<UVornicGlobalRpcCaller> WeakThis(this);
	// The setting may run later, when the relay or the field is gone, so both are held weakly and
	// the text and GUID are captured as copies. A strong or raw pointer here could keep a dead
	// object around or dangle.
	TWeakObjectPtr<AVornicVariableWriterNode> WeakField(TextFieldWidget);
	VornicRoomTexts::Set(GetOwningController(), {EVornicRoomText::EnteredText, TextFieldWidget}, {Value}, 1, TEXT("Text field value"),
		[WeakThis, WeakField, Value, VariableGUID]() {
			if (UVornicGlobalRpcCaller* Live = WeakThis.Get())
			{
				// A field destroyed in the meantime arrives as null and is refused there. With the
				// relay gone, the value is simply dropped.
				Live->SetTextFieldValueNow(Value, VariableGUID, WeakField.Get());
			}
		});
}

// Makes its checks when the value is applied, not when it was sent, because a field that was
// editable then may be locked or show another variable by now. The caller gets no sign of a
// refusal.
void UVornicGlobalRpcCaller::SetTextFieldValueNow(const FString& Value, const FVornicGUID& VariableGUID, AVornicVariableWriterNode* TextFieldWidget)
{
	AVornicViewerGameState* GameState = GetViewerGameState();
	AVornicEventManager* Events = GameState ? GameState->EventManagerActor : nullptr;
	UEventsVariable* Variable = IsLive(Events) ? Events->GetVariableByGUID(VariableGUID) : nullptr;
	// Only an editable field that shows this very variable may set it.
	if (!Variable || !IsLive(TextFieldWidget) || !TextFieldWidget->IsEditable() || TextFieldWidget->GetVariableGUID() != VariableGUID)
	{
		return;
	}
	// Numbers typed into a writer without groups keep only their digits and first point.
	const bool bNumeric = Variable->GetType() == EVariableType::INTEGER || Variable->GetType() == EVariableType::NUMBER;
	const bool bUngrouped = IsLive(TextFieldWidget) && !TextFieldWidget->bHasGroups;
	// Both conditions must hold for the filter. "12.5kg" typed for a number becomes "12.5" in a
	// writer without groups, but goes on as typed in one with groups or for a text variable. An
	// integer variable keeps the point as well, and ValueFromString has to deal with "12.5".
	Variable->ValueFromString(bNumeric && bUngrouped ? FilterNumericText(Value) : Value);
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		// The session is given the variable and not the text, so the notice must follow the
		// assignment to carry the new value.
		Session->NotifyVariable(Variable);
	}
}

// AI agents ---------------------------------------------------------------------------------------

void UVornicGlobalRpcCaller::Server_AIAgentAppendAudio_Implementation(const FString& AIAgentName, int64 ContextID, const TArray<uint8>& ChunkBytes,
	bool bIsFinal, bool bWithTTS)
{
	AVornicViewerGameState* GameState = GetViewerGameState();
	AVornicAiAgent* Agent = GameState ? GameState->GetAiAgent(AIAgentName) : nullptr;
	// An unknown agent name, or an agent being destroyed, drops the chunk, the final one included.
	if (IsLive(Agent))
	{
		// The audio is the relay's own player's.
		Agent->ServerReceiveAudioChunk(GetOwningController(), ContextID, ChunkBytes, bIsFinal, bWithTTS);
	}
}
