#include "GUI/VornicWebPageBridgeComponent.h"

#include "Data/VornicData.h"
#include "Data/VornicGUID.h"
#include "Data/VornicPackage.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "Engine/World.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicSceneState.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "System/VornicViewerGameState.h"

UVornicWebPageBridgeComponent::UVornicWebPageBridgeComponent()
{
}

UVornicPackage* UVornicWebPageBridgeComponent::GetMainPackage() const
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	return Data ? Data->GetPackage(UVornicData::MainPackageID) : nullptr;
}

void UVornicWebPageBridgeComponent::DoSetVariable(const FString& GuidOrEmpty, const FString& NameOrEmpty, const FString& Value)
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const AVornicEventManager* Events = GameState ? GameState->EventManagerActor : nullptr;
	if (!IsValid(Events))
	{
		return;
	}
	UEventsVariable* Variable = GuidOrEmpty.IsEmpty() ? nullptr : Events->GetVariableByGUID(FVornicGUID(UVornicData::MainPackageID, GuidOrEmpty));
	if (!Variable && !NameOrEmpty.IsEmpty())
	{
		Variable = Events->GetVariableByName(NameOrEmpty);
	}
	if (Variable)
	{
		Variable->ValueFromString(Value);
	}
}

void UVornicWebPageBridgeComponent::DoSetVariant(const FString& RawStateId, const FString& VisibilitiesJson)
{
	UVornicPackage* Package = GetMainPackage();
	if (!Package)
	{
		return;
	}
	if (AVornicSceneState* State = Package->FindSceneState(FVornicGUID(UVornicData::MainPackageID, RawStateId)); IsValid(State))
	{
		State->Apply();
	}
	if (VisibilitiesJson.IsEmpty())
	{
		return;
	}
	TArray<TSharedPtr<FJsonValue>> Entries;
	const TSharedRef<TJsonReader<TCHAR>> Reader = TJsonReaderFactory<TCHAR>::Create(VisibilitiesJson);
	if (!FJsonSerializer::Deserialize(Reader, Entries))
	{
		return;
	}
	for (const TSharedPtr<FJsonValue>& Entry : Entries)
	{
		const TSharedPtr<FJsonObject>* Object = nullptr;
		FString NodeIndex;
		if (!Entry || !Entry->TryGetObject(Object) || !Object || !(*Object)->TryGetStringField(TEXT("nodeIndex"), NodeIndex) || NodeIndex.IsEmpty())
		{
			continue;
		}
		bool bVisible = true;
		(*Object)->TryGetBoolField(TEXT("visible"), bVisible);
		const FVornicGUID Key(UVornicData::MainPackageID, NodeIndex);
		const FVornicEntityRef* Ref = Key.IsValid() ? Package->GetEntityRef(Key) : nullptr;
		if (AVornicTransformNode* Node = Ref ? Cast<AVornicTransformNode>(Ref->GetUObject()) : nullptr; IsValid(Node))
		{
			Node->SetViewerVisibility(bVisible, true, false);
		}
	}
}

void UVornicWebPageBridgeComponent::DoPlaySequence(const FString& RawId)
{
	UVornicPackage* Package = GetMainPackage();
	if (!Package)
	{
		return;
	}
	AVornicAnimationSequence* Sequence = Package->FindSequences(FVornicGUID(UVornicData::MainPackageID, RawId));
	if (!IsValid(Sequence))
	{
		Sequence = nullptr;
		for (AVornicAnimationSequence* Candidate : Package->Sequences)
		{
			if (IsValid(Candidate) && (Candidate->UniqueName.Equals(RawId, ESearchCase::IgnoreCase) || Candidate->SequenceName.Equals(RawId, ESearchCase::IgnoreCase)))
			{
				Sequence = Candidate;
				break;
			}
		}
	}
	if (!Sequence)
	{
		return;
	}
	Sequence->SetPlayRange(float(Sequence->GetFullRangeStartFrame()), float(Sequence->GetFullRangeEndFrame()));
	Sequence->PlayFromStart();
}

void UVornicWebPageBridgeComponent::FinalizeLoad()
{
	VariableSnapshot.Reset();
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const AVornicEventManager* Events = GameState ? GameState->EventManagerActor : nullptr;
	if (!IsValid(Events))
	{
		return;
	}
	TSharedRef<FJsonObject> Values = MakeShared<FJsonObject>();
	for (const UEventsVariable* Variable : Events->Variables)
	{
		if (IsValid(Variable))
		{
			VariableSnapshot.Add(Variable->Name, Variable->ValueToString());
			Values->SetStringField(Variable->Name, Variable->ValueToString());
		}
	}
	FString Json;
	const TSharedRef<TJsonWriter<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>> Writer = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Json);
	FJsonSerializer::Serialize(Values, Writer);
	ScriptRunner.ExecuteIfBound(TEXT("window.vornicVariables && window.vornicVariables(") + Json + TEXT(");"));
}
