// Scene logic from its records: legacy events and responses, scene variables, event-response systems,
// watch variables, event diagrams, node actions and the nodes of the dynamic event graph.
#include "Actions/VornicActionClimbComponent.h"
#include "Actions/VornicActionGrabComponent.h"
#include "Actions/VornicActionGrabSequenceComponent.h"
#include "Actions/VornicActionMediaComponents.h"
#include "Actions/VornicActionMessageComponents.h"
#include "Data/VornicVariantText.h"
#include "Actions/VornicActionMultiActionComponent.h"
#include "Actions/VornicActionSceneLoading.h"
#include "Actions/VornicActionSceneStateComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicEventDiagram.h"
#include "Data/VornicPackage.h"
#include "EventsSystems/Dynamic/VornicDynamicEvents.h"
#include "EventsSystems/Dynamic/VornicDynamicNode.h"
#include "EventsSystems/Dynamic/VornicDynamicOperators.h"
#include "EventsSystems/Dynamic/VornicDynamicResponses.h"
#include "EventsSystems/Dynamic/VornicDynamicStates.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEvent.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicEventResponseSystem.h"
#include "EventsSystems/VornicEventVoiceCommand.h"
#include "EventsSystems/VornicResponse.h"
#include "EventsSystems/VornicResponseReport.h"
#include "EventsSystems/VornicWatchVariable.h"
#include "Readers/VornicLoadedActions.h"
#include "Readers/VornicLoadedSceneLogic.h"
#include "Readers/VornicReaderActor.h"
#include "Readers/VornicReaderPackage.h"
#include "System/VornicViewerGameState.h"
#include "UObject/Package.h"

namespace
{
	// Parameters by name, compared ignoring case.
	template <typename ValueType>
	const ValueType* FindParam(const TMap<FString, ValueType>& Params, const TCHAR* Name)
	{
		for (const TPair<FString, ValueType>& Entry : Params)
		{
			if (Entry.Key.Equals(Name, ESearchCase::IgnoreCase))
			{
				return &Entry.Value;
			}
		}
		return nullptr;
	}

	FString EventText(const FVornicLoadedEvent& Record, const TCHAR* Name)
	{
		const FString* Value = FindParam(Record.Params, Name);
		return Value ? *Value : FString();
	}

	// A response parameter read as text (a missing one reads as empty).
	FString ResponseText(const FVornicLoadedResponse& Record, const TCHAR* Name)
	{
		const FVariant* Value = FindParam(Record.Params, Name);
		return Value ? VornicVariantText(*Value) : FString();
	}

	double ResponseNumber(const FVornicLoadedResponse& Record, const TCHAR* Name)
	{
		const FVariant* Value = FindParam(Record.Params, Name);
		if (!Value)
		{
			return 0.0;
		}
		switch (Value->GetType())
		{
		case EVariantTypes::Double:
			return Value->GetValue<double>();
		case EVariantTypes::Float:
			return Value->GetValue<float>();
		case EVariantTypes::Int32:
			return Value->GetValue<int32>();
		default:
			return FCString::Atod(*ResponseText(Record, Name));
		}
	}

	bool ResponseFlag(const FVornicLoadedResponse& Record, const TCHAR* Name)
	{
		return ResponseText(Record, Name).Equals(TEXT("TRUE"), ESearchCase::IgnoreCase);
	}

	// A signed decimal 64-bit number at the start of the text; 0 when it starts with no digit.
	uint64 ParseMask(const FString& Text)
	{
		return uint64(FCString::Strtoi64(*Text, nullptr, 10));
	}

	EMediaActionType MediaAction(const FString& Text)
	{
		static const TPair<const TCHAR*, EMediaActionType> Table[] = {
			{TEXT("Toggle"), EMediaActionType::eToggle},
			{TEXT("Play"), EMediaActionType::ePlay},
			{TEXT("Pause"), EMediaActionType::ePause},
			{TEXT("Seek"), EMediaActionType::eSeek},
			{TEXT("Play Duration"), EMediaActionType::ePlayDuration},
		};
		for (const auto& Entry : Table)
		{
			if (Text.Equals(Entry.Key, ESearchCase::IgnoreCase))
			{
				return Entry.Value;
			}
		}
		return EMediaActionType::eToggle;
	}

	EXApiEventTypes XApiVerb(const FString& Text)
	{
		static const TPair<const TCHAR*, EXApiEventTypes> Table[] = {
			{TEXT("ATTACHED"), EXApiEventTypes::eATTACHED},
			{TEXT("REMOVED"), EXApiEventTypes::eREMOVED},
			{TEXT("USED"), EXApiEventTypes::eUSED},
			{TEXT("LAUNCHED"), EXApiEventTypes::eLAUNCHED},
			{TEXT("STARTED"), EXApiEventTypes::eSTARTED},
			{TEXT("INITIALIZED"), EXApiEventTypes::eINITIALIZED},
			{TEXT("COMPLETED"), EXApiEventTypes::eCOMPLETED},
			{TEXT("EXITED"), EXApiEventTypes::eEXITED},
			{TEXT("FAILED"), EXApiEventTypes::eFAILED},
			{TEXT("PASSED"), EXApiEventTypes::ePASSED},
			{TEXT("SCORED"), EXApiEventTypes::eSCORED},
			{TEXT("INTERACTED"), EXApiEventTypes::eINTERACTED},
		};
		for (const auto& Entry : Table)
		{
			if (Text.Equals(Entry.Key, ESearchCase::IgnoreCase))
			{
				return Entry.Value;
			}
		}
		return EXApiEventTypes::eCOMPLETED;
	}
}

// Legacy events ----------------------------------------------------------------------------------

void AVornicReaderActor::FinishLoadEvent(FVornicLoadedData* Record)
{
	const FVornicLoadedEvent& Loaded = static_cast<const FVornicLoadedEvent&>(*Record);
	UObject* Outer = GameState ? static_cast<UObject*>(GameState) : this;
	auto Key = [&](const TCHAR* Name) { return GuidFromReferenceText(EventText(Loaded, Name)); };
	UVornicEvent* Event = nullptr;
	switch (Loaded.EventType)
	{
	case 0:
	case 1:
	{
		FVornicGUID Area = Key(TEXT("AreaNodeID"));
		FVornicGUID Moving = Key(TEXT("MovingNodeID"));
		if (Loaded.EventType == 0)
		{
			UVornicEventEnter* Enter = NewObject<UVornicEventEnter>(Outer);
			Enter->AreaNodeGUID = Area;
			Enter->MovingNodeGUID = Moving;
			Event = Enter;
		}
		else
		{
			UVornicEventLeave* Leave = NewObject<UVornicEventLeave>(Outer);
			Leave->AreaNodeGUID = Area;
			Leave->MovingNodeGUID = Moving;
			Event = Leave;
		}
		break;
	}
	case 2:
		Event = NewObject<UVornicEventSceneStart>(Outer);
		break;
	case 3:
	{
		UVornicEventSceneStateApplied* Applied = NewObject<UVornicEventSceneStateApplied>(Outer);
		Applied->SceneStateGUID = Key(TEXT("SceneStateID"));
		Event = Applied;
		break;
	}
	case 4:
	{
		UVornicEventSequenceEnded* Ended = NewObject<UVornicEventSequenceEnded>(Outer);
		Ended->SequenceGUID = Key(TEXT("SequenceID"));
		Event = Ended;
		break;
	}
	case 5:
	{
		UVornicEventVarConditionChanged* Condition = NewObject<UVornicEventVarConditionChanged>(Outer);
		const FString Text = EventText(Loaded, TEXT("Condition"));
		// An import refers to the variables under the names this read gave them.
		Condition->Condition = bIsImportOperation ? AVornicEventManager::ReplaceNames(Text, VariableRenames) : Text;
		Event = Condition;
		break;
	}
	case 6:
	{
		UVornicEventGrabStart* Grab = NewObject<UVornicEventGrabStart>(Outer);
		Grab->NodeGUID = Key(TEXT("NodeID"));
		Event = Grab;
		break;
	}
	case 7:
	{
		UVornicEventGrabEnd* Grab = NewObject<UVornicEventGrabEnd>(Outer);
		Grab->NodeGUID = Key(TEXT("NodeID"));
		Event = Grab;
		break;
	}
	case 8:
	{
		UVornicEventNodeTriggered* Triggered = NewObject<UVornicEventNodeTriggered>(Outer);
		Triggered->NodeGUID = Key(TEXT("NodeID"));
		Event = Triggered;
		break;
	}
	case 9:
	{
		UVornicEventResponseExecuted* Executed = NewObject<UVornicEventResponseExecuted>(Outer);
		Executed->ResponseGUID = Key(TEXT("ResponseGUID"));
		Event = Executed;
		break;
	}
	case 10:
	{
		UVornicEventPreQuestion* Question = NewObject<UVornicEventPreQuestion>(Outer);
		Question->QuizNodeGUID = Key(TEXT("QuizNodeID"));
		Question->QuestionID = EventText(Loaded, TEXT("QuestionID"));
		Event = Question;
		break;
	}
	case 11:
	{
		UVornicEventPostQuestion* Question = NewObject<UVornicEventPostQuestion>(Outer);
		Question->QuizNodeGUID = Key(TEXT("QuizNodeID"));
		Question->QuestionID = EventText(Loaded, TEXT("QuestionID"));
		Event = Question;
		break;
	}
	case 12:
	{
		UVornicEventQuizSubmitted* Submitted = NewObject<UVornicEventQuizSubmitted>(Outer);
		Submitted->QuizNodeGUID = Key(TEXT("QuizNodeID"));
		Event = Submitted;
		break;
	}
	case 13:
	{
		UVornicEventGripPressed* Grip = NewObject<UVornicEventGripPressed>(Outer);
		if (const FString* Hand = FindParam(Loaded.Params, TEXT("HandController")))
		{
			Grip->ControllerHand = *Hand;
		}
		if (const FString* State = FindParam(Loaded.Params, TEXT("GripState")))
		{
			Grip->GripState = State->Equals(TEXT("Pressed"), ESearchCase::IgnoreCase) ? EVornicGripState::ePressed : EVornicGripState::eReleased;
		}
		Event = Grip;
		break;
	}
	case 14:
	case 15:
	{
		UVornicEventHandEnteredObject* Hand = NewObject<UVornicEventHandEnteredObject>(Outer);
		Hand->AreaNodeGUID = Key(TEXT("AreaNodeID"));
		Hand->HandMask = ParseMask(EventText(Loaded, TEXT("HandFlag")));
		Hand->bIsLeave = Loaded.EventType == 15;
		Event = Hand;
		break;
	}
	case 16:
	case 17:
	{
		UVornicEventHandEnteredHand* Hand = NewObject<UVornicEventHandEnteredHand>(Outer);
		Hand->MovingHandMask = ParseMask(EventText(Loaded, TEXT("MovingFlag")));
		Hand->AreaHandMask = ParseMask(EventText(Loaded, TEXT("AreaFlag")));
		Hand->bIsLeave = Loaded.EventType == 17;
		Event = Hand;
		break;
	}
	case 18:
	{
		UVornicEventVoiceCommand* Voice = NewObject<UVornicEventVoiceCommand>(Outer);
		Voice->CommandGUID = Key(TEXT("CommandID"));
		Event = Voice;
		break;
	}
	case 19:
	{
		UVornicEventOnAnyVoice* Voice = NewObject<UVornicEventOnAnyVoice>(Outer);
		Voice->VariableGUID = Key(TEXT("VariableID"));
		Event = Voice;
		break;
	}
	default:
		break;
	}
	Record->Object = Event;
	if (Record->GUID.IsValid())
	{
		Record->Entity = nullptr;
	}
}

// Legacy responses -------------------------------------------------------------------------------

void AVornicReaderActor::FinishLoadResponse(FVornicLoadedData* Record)
{
	const FVornicLoadedResponse& Loaded = static_cast<const FVornicLoadedResponse&>(*Record);
	AVornicEventManager* Events = GameState ? GameState->EventManagerActor : nullptr;
	UObject* Outer = IsValid(Events) ? static_cast<UObject*>(Events) : this;
	const int32 PackageID = GetReadPackageID();
	// Response keys have no special forms: empty text or no GUID gives an invalid key.
	auto Key = [&](const TCHAR* Name) { return FVornicGUID(PackageID, ResponseText(Loaded, Name)); };
	auto Text = [&](const TCHAR* Name) { return ResponseText(Loaded, Name); };
	auto Number = [&](const TCHAR* Name) { return ResponseNumber(Loaded, Name); };
	auto Flag = [&](const TCHAR* Name) { return ResponseFlag(Loaded, Name); };
	// An import's expressions refer to the variables under the names this read gave them.
	auto Renamed = [&](const FString& Expression) { return bIsImportOperation ? AVornicEventManager::ReplaceNames(Expression, VariableRenames) : Expression; };

	UVornicResponse* Response = nullptr;
	switch (Loaded.ResponseType)
	{
	case 0:
	{
		UVornicResponseApplySceneState* R = NewObject<UVornicResponseApplySceneState>(Outer);
		R->SceneStateGUID = Key(TEXT("SceneStateID"));
		Response = R;
		break;
	}
	case 1:
	{
		UVornicResponseChangeAction* R = NewObject<UVornicResponseChangeAction>(Outer);
		R->NodeGUID = Key(TEXT("nodeID"));
		if (Loaded.Action)
		{
			R->SetAction(Cast<UVornicActionComponent>(Loaded.Action->Object));
		}
		Response = R;
		break;
	}
	case 2:
	{
		UVornicResponseChangeVariable* R = NewObject<UVornicResponseChangeVariable>(Outer);
		R->VariableGUID = Key(TEXT("VariableUUID"));
		R->Value = Renamed(Text(TEXT("Value")));
		Response = R;
		break;
	}
	case 3:
	{
		UVornicResponsePlaySequence* R = NewObject<UVornicResponsePlaySequence>(Outer);
		R->SequenceGUID = Key(TEXT("SequenceID"));
		R->bLoop = Flag(TEXT("Loop"));
		Response = R;
		break;
	}
	case 4:
	{
		// A sound response without a file makes no response.
		const FString FileName = Text(TEXT("FileName"));
		if (FileName.IsEmpty())
		{
			break;
		}
		UVornicResponsePlaySound* R = NewObject<UVornicResponsePlaySound>(Outer);
		R->FileName = FileName;
		R->bLoop = Flag(TEXT("Loop"));
		Response = R;
		break;
	}
	case 5:
	{
		UVornicResponseChangeGrabState* R = NewObject<UVornicResponseChangeGrabState>(Outer);
		R->NodeGUID = Key(TEXT("nodeID"));
		R->bGrabbable = Flag(TEXT("stateToApply"));
		Response = R;
		break;
	}
	case 6:
	{
		UVornicResponseChangeSystemState* R = NewObject<UVornicResponseChangeSystemState>(Outer);
		R->SystemGUID = Key(TEXT("systemID"));
		R->bEnable = Flag(TEXT("stateToApply"));
		Response = R;
		break;
	}
	case 7:
	{
		UVornicResponseGlowObject* R = NewObject<UVornicResponseGlowObject>(Outer);
		R->NodeGUID = Key(TEXT("NodeID"));
		R->Duration = Number(TEXT("duration"));
		Response = R;
		break;
	}
	case 8:
	{
		UVornicResponsePointToObject* R = NewObject<UVornicResponsePointToObject>(Outer);
		R->NodeGUID = Key(TEXT("NodeID"));
		R->Duration = Number(TEXT("duration"));
		Response = R;
		break;
	}
	case 9:
		Response = NewObject<UVornicResponseRemPointToObject>(Outer);
		break;
	case 10:
	{
		UVornicResponseMessageBox* R = NewObject<UVornicResponseMessageBox>(Outer);
		R->NodeGUID = Key(TEXT("nodeID"));
		R->Title = Text(TEXT("Title"));
		R->Body = Text(TEXT("Body"));
		Response = R;
		break;
	}
	case 11:
	{
		UVornicResponseUnglowObject* R = NewObject<UVornicResponseUnglowObject>(Outer);
		R->NodeGUID = Key(TEXT("NodeID"));
		Response = R;
		break;
	}
	case 12:
	{
		UVornicResponseStopSequence* R = NewObject<UVornicResponseStopSequence>(Outer);
		R->SequenceID = Key(TEXT("sequenceID"));
		Response = R;
		break;
	}
	case 13:
	{
		UVornicResponseVideo* R = NewObject<UVornicResponseVideo>(Outer);
		R->VideoMaterialGUID = Key(TEXT("VideoMaterialGUID"));
		R->Time = Number(TEXT("Time"));
		R->ActionType = MediaAction(Text(TEXT("ActionType")));
		Response = R;
		break;
	}
	case 14:
	{
		UVornicResponseTeleportToCamera* R = NewObject<UVornicResponseTeleportToCamera>(Outer);
		R->CameraGUID = Key(TEXT("NodeID"));
		Response = R;
		break;
	}
	case 15:
	{
		UVornicResponseSound* R = NewObject<UVornicResponseSound>(Outer);
		R->SoundNodeGUID = Key(TEXT("SoundNodeID"));
		R->Time = Number(TEXT("Time"));
		R->ActionType = MediaAction(Text(TEXT("ActionType")));
		Response = R;
		break;
	}
	case 16:
	{
		UVornicResponseFallDown* R = NewObject<UVornicResponseFallDown>(Outer);
		R->NodeGUID = Key(TEXT("nodeID"));
		Response = R;
		break;
	}
	case 17:
	{
		UVornicResponseResetOrientation* R = NewObject<UVornicResponseResetOrientation>(Outer);
		R->NodeGUID = Key(TEXT("nodeID"));
		R->OrientationType = Text(TEXT("Type")).Equals(TEXT("Up"), ESearchCase::IgnoreCase) ? EOrientationType::eUP : EOrientationType::eALL;
		Response = R;
		break;
	}
	case 18:
	{
		UVornicResponseSetPosition* R = NewObject<UVornicResponseSetPosition>(Outer);
		R->NodeGUID = Key(TEXT("nodeID"));
		R->XVariableGUID = Key(TEXT("xVar"));
		R->YVariableGUID = Key(TEXT("yVar"));
		R->ZVariableGUID = Key(TEXT("zVar"));
		R->Direction = Text(TEXT("Type")).Equals(TEXT("Get"), ESearchCase::IgnoreCase) ? 1 : 0;
		Response = R;
		break;
	}
	case 19:
	{
		UVornicResponseShowHide* R = NewObject<UVornicResponseShowHide>(Outer);
		R->NodeGUID = Key(TEXT("nodeID"));
		R->bShow = Flag(TEXT("isShow"));
		Response = R;
		break;
	}
	case 20:
	{
		UVornicResponseDelay* R = NewObject<UVornicResponseDelay>(Outer);
		R->Duration = Number(TEXT("Duration"));
		Response = R;
		break;
	}
	case 21:
	{
		UVornicResponseAccessAttributeValue* R = NewObject<UVornicResponseAccessAttributeValue>(Outer);
		R->Operation = Text(TEXT("Operation")).Equals(TEXT("SET"), ESearchCase::IgnoreCase) ? 1 : 0;
		R->NodeGUID = Key(TEXT("NodeID"));
		R->AttributeName = Text(TEXT("AttributeName"));
		R->VariableGUID = Key(TEXT("VariableUUID"));
		Response = R;
		break;
	}
	case 22:
	{
		UVornicResponseCheckExpression* R = NewObject<UVornicResponseCheckExpression>(Outer);
		R->Expression = Renamed(Text(TEXT("Expression")));
		Response = R;
		break;
	}
	case 23:
	{
		UVornicResponseChangeEquipmentStt* R = NewObject<UVornicResponseChangeEquipmentStt>(Outer);
		R->NodeGUID = Key(TEXT("nodeID"));
		R->bEquip = Flag(TEXT("EquipToApply"));
		Response = R;
		break;
	}
	case 24:
	{
		UVornicResponseQuiz* R = NewObject<UVornicResponseQuiz>(Outer);
		R->QuizNodeGUID = Key(TEXT("QuizNodeID"));
		Response = R;
		break;
	}
	case 25:
	{
		UVornicResponseReport* R = NewObject<UVornicResponseReport>(Outer);
		R->ObjectName = Text(TEXT("ObjectName"));
		if (!Text(TEXT("DurationUUID")).IsEmpty())
		{
			R->DurationUUID = Key(TEXT("DurationUUID"));
		}
		if (!Text(TEXT("ScoreUUID")).IsEmpty())
		{
			R->ScoreUUID = Key(TEXT("ScoreUUID"));
		}
		R->EventType = uint8(XApiVerb(Text(TEXT("EventType"))));
		bHasLearningData = true;
		Response = R;
		break;
	}
	case 26:
	{
		UVornicResponseRunScript* R = NewObject<UVornicResponseRunScript>(Outer);
		R->Script = Text(TEXT("Script"));
		Response = R;
		break;
	}
	case 27:
	{
		UVornicResponseChangeGrabbableSequence* R = NewObject<UVornicResponseChangeGrabbableSequence>(Outer);
		R->NodeGUID = Key(TEXT("NodeID"));
		R->SequenceGUID = Key(TEXT("SequenceID"));
		Response = R;
		break;
	}
	case 28:
	{
		UVornicResponseSetParent* R = NewObject<UVornicResponseSetParent>(Outer);
		R->NodeGUID = Key(TEXT("NodeID"));
		R->ParentGUID = Key(TEXT("ParentNodeID"));
		Response = R;
		break;
	}
	case 29:
	{
		UVornicResponseResetParent* R = NewObject<UVornicResponseResetParent>(Outer);
		R->NodeGUID = Key(TEXT("NodeID"));
		Response = R;
		break;
	}
	case 30:
	{
		UVornicResponseEnablePhysics* R = NewObject<UVornicResponseEnablePhysics>(Outer);
		R->NodeGUID = Key(TEXT("nodeID"));
		R->bEnable = Flag(TEXT("isEnable"));
		Response = R;
		break;
	}
	case 31:
	{
		UVornicResponseVibrateController* R = NewObject<UVornicResponseVibrateController>(Outer);
		R->bVibrate = Flag(TEXT("isVibrate"));
		const FString Hand = Text(TEXT("ControllerHand"));
		R->Hand = Hand.Equals(TEXT("Left"), ESearchCase::IgnoreCase)	  ? EControllerHand::Left
			: Hand.Equals(TEXT("Right"), ESearchCase::IgnoreCase) ? EControllerHand::Right
																  : EControllerHand::AnyHand;
		R->Strength = float(Number(TEXT("Strength")));
		R->Frequency = float(Number(TEXT("Frequency")));
		R->Duration = float(Number(TEXT("Duration")));
		Response = R;
		break;
	}
	default:
		break;
	}
	if (Response)
	{
		Response->ResponseGUID = Loaded.ResponseGUID;
	}
	Record->Object = Response;
	if (Record->GUID.IsValid())
	{
		Record->Entity = nullptr;
	}
}

// Scene variables, systems, watch variables and diagrams -----------------------------------------

void AVornicReaderActor::FinishLoadVREventData(FVornicLoadedData* Record)
{
	FVornicLoadedVREventData& Loaded = static_cast<FVornicLoadedVREventData&>(*Record);
	AVornicEventManager* Events = GameState ? GameState->EventManagerActor : nullptr;
	if (IsValid(Events))
	{
		for (TUniquePtr<FEventResponseSystemGroup>& Group : Loaded.Groups)
		{
			if (Group)
			{
				Events->AddGroup(TSharedPtr<FEventResponseSystemGroup>(Group.Release()));
			}
		}
		if (NetMode != NM_Client)
		{
			for (const TUniquePtr<FVornicLoadedVariable>& Variable : Loaded.Variables)
			{
				if (!Variable)
				{
					continue;
				}
				FString Name = Variable->Name;
				// Variables of an imported package get names of their own; global ones keep theirs.
				if (bIsImportOperation && !FVornicReaderPackageManager::IsGlobalVar(Name))
				{
					const FString Unique = Events->GetUniVarName(Name);
					VariableRenames.Add(Name, Unique);
					Name = Unique;
				}
				// A name of its own among the manager's objects: an object made under a name in use replaces
				// (and ends) the one there, and an import's global variable may share a scene variable's name.
				FName ObjectName(*Name);
				if (FindObjectFast<UObject>(Events, ObjectName) != nullptr)
				{
					ObjectName = MakeUniqueObjectName(Events, UEventsVariable::StaticClass(), ObjectName);
				}
				UEventsVariable* Made = NewObject<UEventsVariable>(Events, ObjectName);
				Made->Name = Name;
				Made->VariableType = Variable->Type;
				Made->VariableGUID = Variable->VariableGUID;
				Made->TypeName = Variable->TypeName;
				Made->ParseFromString(Variable->InitialValue);
				Events->AddVariable(Made);
				if (bIsImportOperation && Events->GetVariableByGUID(Made->VariableGUID) == Made)
				{
					ImportedVariables.Add(Made);
				}
			}
		}
	}
	Loaded.Groups.Empty();
	Loaded.Variables.Empty();
}

void AVornicReaderActor::FinishLoadEventResponseSystem(FVornicLoadedData* Record)
{
	const FVornicEventResponseSystem& Loaded = static_cast<const FVornicEventResponseSystem&>(*Record);
	AVornicEventManager* Events = GameState ? GameState->EventManagerActor : nullptr;
	UVornicEventResponseSystem* System = NewObject<UVornicEventResponseSystem>(GameState ? static_cast<UObject*>(GameState) : this);
	System->bEnabled = Loaded.bEnabled;
	System->Name = Loaded.Name;
	System->GroupGuid = Loaded.GroupGUID;
	System->SystemGuid = Loaded.SystemGUID;
	System->SystemEvent = Loaded.Event ? Cast<UVornicEvent>(Loaded.Event->Object) : nullptr;
	for (const TSharedPtr<FVornicLoadedResponse>& Response : Loaded.Responses)
	{
		UVornicResponse* Made = Response ? Cast<UVornicResponse>(Response->Object) : nullptr;
		if (!Made)
		{
			continue;
		}
		System->SystemResponses.Add(Made);
		if (IsValid(Events))
		{
			Events->AddResponse(Made);
		}
	}
	if (IsValid(Events))
	{
		if (const TSharedPtr<FEventResponseSystemGroup> Group = Events->GetGroup(Loaded.GroupGUID))
		{
			System->bIsTemplate = Group->bIsTemplate;
		}
		Events->AddSystem(System);
	}
	Record->Object = System;
	if (Record->GUID.IsValid())
	{
		Record->Entity = nullptr;
	}
}

void AVornicReaderActor::FinishLoadWatchVariable(FVornicLoadedData* Record)
{
	const FVornicWatchVariableLoadedData& Loaded = static_cast<const FVornicWatchVariableLoadedData&>(*Record);
	if (Loaded.WatchKind == 0)
	{
		UVornicWatchVariableSequence* Watcher = NewObject<UVornicWatchVariableSequence>(GameState ? static_cast<UObject*>(GameState) : this);
		Watcher->VariableGUID = Loaded.VariableGUID;
		const FString* Sequence = FindParam(Loaded.Params, TEXT("SequenceGUID"));
		Watcher->SequenceGUID = GuidFromReferenceText(Sequence ? *Sequence : FString());
		if (AVornicEventManager* Events = GameState ? GameState->EventManagerActor : nullptr; IsValid(Events))
		{
			Events->AddWatchVariable(Watcher);
		}
		Record->Object = Watcher;
	}
	if (Record->GUID.IsValid())
	{
		Record->Entity = nullptr;
	}
}

void AVornicReaderActor::FinishLoadEventDiagram(FVornicLoadedData* Record)
{
	const FVornicLoadedEventDiagram& Loaded = static_cast<const FVornicLoadedEventDiagram&>(*Record);
	FVornicEventDiagram Diagram;
	Diagram.Guid = Loaded.DiagramGuid;
	Diagram.Name = Loaded.DiagramName;
	Diagram.SetRawJsonContent(FString(Loaded.JsonContent));
	Diagram.Type = Loaded.DiagramType;
	if (UVornicPackage* Package = CurrentOperation ? CurrentOperation->Package : nullptr; IsValid(Package))
	{
		Package->AddEventDiagram(Diagram);
	}
}

// Node actions -----------------------------------------------------------------------------------

namespace
{
	// The component of an action record: on a client the replicated one with the same number (when it
	// is of the kind's class), else a new one in the transient package (its outer would be its owner
	// actor; a node takes it in as its own), kept by the scene's data until the scene ends.
	template <typename T>
	T* SourceAction(bool bFromPackage, UVornicPackage* Package, int32 ActionID, UVornicData* Scene)
	{
		if (bFromPackage)
		{
			return IsValid(Package) ? Cast<T>(Package->GetVornicAction(ActionID)) : nullptr;
		}
		T* Made = NewObject<T>(GetTransientPackage());
		if (Scene)
		{
			Scene->KeepForScene(Made);
		}
		return Made;
	}
}

UObject* AVornicReaderActor::BuildAction(FVornicLoadedAction* Record)
{
	switch (Record->GetActionType())
	{
	case EVornicLoadedActionKind::Multi:
		return CreateMultiAction(Record);
	case EVornicLoadedActionKind::SceneState:
		return CreateSceneStateAction(Record);
	case EVornicLoadedActionKind::MsgBox:
		return CreateMsgBoxAction(Record);
	case EVornicLoadedActionKind::URL:
		return CreateURLAction(Record);
	case EVornicLoadedActionKind::Sound:
		return CreateSoundAction(Record);
	case EVornicLoadedActionKind::PlaySeq:
		return CreatePlaySequenceAction(Record);
	case EVornicLoadedActionKind::PlayAnim:
		return CreatePlayAnimAction(Record);
	case EVornicLoadedActionKind::StopAnim:
	{
		const bool bFromPackage = NetMode == NM_Client && !Record->bResponseAction;
		UVornicActionStopAnimationComponent* Stop = SourceAction<UVornicActionStopAnimationComponent>(bFromPackage,
			CurrentOperation ? CurrentOperation->Package : nullptr, Record->ActionID, SceneData());
		if (Stop)
		{
			Stop->AnimationPackageID = GetReadPackageID();
		}
		return Stop;
	}
	case EVornicLoadedActionKind::Video:
		return CreateVideoAction(Record);
	case EVornicLoadedActionKind::LoadScene:
		return CreateLoadSceneAction(Record);
	case EVornicLoadedActionKind::Import:
		return CreateImportModelAction(Record);
	case EVornicLoadedActionKind::Grab:
		return SourceAction<UVornicActionGrabComponent>(NetMode == NM_Client && !Record->bResponseAction,
			CurrentOperation ? CurrentOperation->Package : nullptr, Record->ActionID, SceneData());
	case EVornicLoadedActionKind::GrabSeq:
		return CreateGrabSeqAction(Record);
	case EVornicLoadedActionKind::Climb:
		return SourceAction<UVornicActionClimbComponent>(NetMode == NM_Client && !Record->bResponseAction,
			CurrentOperation ? CurrentOperation->Package : nullptr, Record->ActionID, SceneData());
	default:
		return nullptr;
	}
}

#define VORNIC_ACTION_SOURCE(Type)                                                                                       \
	Type* Component = SourceAction<Type>(NetMode == NM_Client && !Record->bResponseAction,                               \
		CurrentOperation ? CurrentOperation->Package : nullptr, Record->ActionID, SceneData());                          \
	if (!Component)                                                                                                      \
	{                                                                                                                    \
		return nullptr;                                                                                                  \
	}

UVornicActionComponent* AVornicReaderActor::CreateMultiAction(FVornicLoadedAction* Record)
{
	VORNIC_ACTION_SOURCE(UVornicActionMultiActionComponent)
	const FVornicLoadedMultiAction& Loaded = static_cast<const FVornicLoadedMultiAction&>(*Record);
	Component->SetTriggeringMode(EMultiActionTriggeringMode(Loaded.TriggerMode));
	Component->SetCurrentIndex(Loaded.CurrentIndex);
	for (const FVornicLoadedActionPtr& Sub : Loaded.SubActions)
	{
		// A sub-action that made nothing is left out.
		if (UVornicActionComponent* Made = Sub ? Cast<UVornicActionComponent>(Sub->Object) : nullptr)
		{
			Component->AddSubActions(Made);
		}
	}
	return Component;
}

UVornicActionComponent* AVornicReaderActor::CreateSceneStateAction(FVornicLoadedAction* Record)
{
	VORNIC_ACTION_SOURCE(UVornicActionSceneStateComponent)
	const FVornicLoadedSceneStateAction& Loaded = static_cast<const FVornicLoadedSceneStateAction&>(*Record);
	Component->SetByIndex(Loaded.bByIndex);
	Component->SetIndex(Loaded.Index);
	Component->SetName(Loaded.SceneStateName);
	Component->SetGUID(Loaded.SceneStateGUID);
	Component->SetSceneStatePackageID(GetReadPackageID());
	return Component;
}

UVornicActionComponent* AVornicReaderActor::CreateMsgBoxAction(FVornicLoadedAction* Record)
{
	VORNIC_ACTION_SOURCE(UVornicActionMessageBoxComponent)
	const FVornicLoadedMsgBoxAction& Loaded = static_cast<const FVornicLoadedMsgBoxAction&>(*Record);
	Component->Text = Loaded.Text;
	Component->Title = Loaded.Title;
	return Component;
}

UVornicActionComponent* AVornicReaderActor::CreateURLAction(FVornicLoadedAction* Record)
{
	VORNIC_ACTION_SOURCE(UVornicActionURLComponent)
	Component->URL = static_cast<const FVornicLoadedURLAction&>(*Record).URL;
	return Component;
}

UVornicActionComponent* AVornicReaderActor::CreateSoundAction(FVornicLoadedAction* Record)
{
	VORNIC_ACTION_SOURCE(UVornicActionSoundComponent)
	const FVornicLoadedSoundAction& Loaded = static_cast<const FVornicLoadedSoundAction&>(*Record);
	// Without a file the component keeps its defaults.
	if (!Loaded.FileName.IsEmpty())
	{
		Component->SetFileName(Loaded.FileName);
		Component->SetLoop(Loaded.bLoop);
		Component->SetStartActive(Loaded.bStartActive);
	}
	return Component;
}

UVornicActionComponent* AVornicReaderActor::CreatePlaySequenceAction(FVornicLoadedAction* Record)
{
	VORNIC_ACTION_SOURCE(UVornicActionPlaySequenceComponent)
	const FVornicLoadedPlaySeqAction& Loaded = static_cast<const FVornicLoadedPlaySeqAction&>(*Record);
	Component->SequenceName = Loaded.SequenceName;
	Component->bLoop = Loaded.bLoop;
	Component->bStartActive = Loaded.bStartActive;
	Component->SequenceGUID = Loaded.SequenceGUID;
	Component->SequencePackageID = GetReadPackageID();
	return Component;
}

UVornicActionComponent* AVornicReaderActor::CreatePlayAnimAction(FVornicLoadedAction* Record)
{
	VORNIC_ACTION_SOURCE(UVornicActionPlayAnimationComponent)
	const FVornicLoadedPlayAnimAction& Loaded = static_cast<const FVornicLoadedPlayAnimAction&>(*Record);
	Component->AnimationPackageID = GetReadPackageID();
	Component->StartFrame = Loaded.StartFrame;
	Component->EndFrame = Loaded.EndFrame;
	Component->bFullAnimation = Loaded.bFullAnimation;
	return Component;
}

UVornicActionComponent* AVornicReaderActor::CreateVideoAction(FVornicLoadedAction* Record)
{
	VORNIC_ACTION_SOURCE(UVornicActionVideoComponent)
	const FVornicLoadedVideoAction& Loaded = static_cast<const FVornicLoadedVideoAction&>(*Record);
	Component->SetVideoMaterialGUID(Loaded.MaterialGUID);
	Component->SetTime(Loaded.Time);
	Component->SetType(Loaded.VideoType <= uint8(EMediaActionType::ePlayDuration) ? EMediaActionType(Loaded.VideoType) : EMediaActionType::eNone);
	return Component;
}

UObject* AVornicReaderActor::CreateLoadSceneAction(FVornicLoadedAction* Record)
{
	VORNIC_ACTION_SOURCE(UVornicActionLoadScene)
	Component->SetUrl(static_cast<const FVornicLoadedLoadSceneAction&>(*Record).URL);
	return Component;
}

UObject* AVornicReaderActor::CreateImportModelAction(FVornicLoadedAction* Record)
{
	VORNIC_ACTION_SOURCE(UVornicActionImportModel)
	Component->SetUrl(static_cast<const FVornicLoadedImportAction&>(*Record).URL);
	return Component;
}

UVornicActionComponent* AVornicReaderActor::CreateGrabSeqAction(FVornicLoadedAction* Record)
{
	VORNIC_ACTION_SOURCE(UVornicActionGrabSequenceComponent)
	const FVornicLoadedGrabSeqAction& Loaded = static_cast<const FVornicLoadedGrabSeqAction&>(*Record);
	Component->SequencePackageID = GetReadPackageID();
	Component->SequenceName = Loaded.SequenceName;
	Component->SequenceGUID = Loaded.SequenceGUID;
	Component->SequenceScale = Loaded.Scale;
	return Component;
}

#undef VORNIC_ACTION_SOURCE

void AVornicReaderActor::FinishLoadActions(FVornicLoadedData* Record)
{
	FVornicLoadedAction* Loaded = static_cast<FVornicLoadedAction*>(Record);
	UVornicPackage* Package = CurrentOperation ? CurrentOperation->Package : nullptr;
	// On a client a node action is the one the server replicated under the same number.
	const bool bFromPackage = NetMode == NM_Client && !Loaded->bResponseAction;
	if (bFromPackage && (!IsValid(Package) || !Package->GetVornicAction(Loaded->ActionID)))
	{
		return;
	}
	UObject* Made = BuildAction(Loaded);
	Record->Object = Made;
	if (Record->GUID.IsValid())
	{
		Record->Entity = nullptr;
	}
	if (bFromPackage)
	{
		return;
	}
	if (UVornicActionComponent* Component = Cast<UVornicActionComponent>(Made))
	{
		Component->SetChannel(Loaded->Channel);
		Component->LoadedActionID = Loaded->ActionID;
		Component->ActionPackageID = GetReadPackageID();
		if (NetMode == NM_Client && IsValid(Package))
		{
			Package->AddVornicAction(Component);
		}
	}
}

// Dynamic event-graph nodes ----------------------------------------------------------------------

namespace
{
	struct FNodeClassEntry
	{
		const TCHAR* Name;
		UClass* (*Class)();
	};

	template <typename T>
	UClass* ClassOf()
	{
		return T::StaticClass();
	}

	UClass* FindNodeClass(TArrayView<const FNodeClassEntry> Table, const FString& Name, UClass* Fallback)
	{
		for (const FNodeClassEntry& Entry : Table)
		{
			if (Name.Equals(Entry.Name, ESearchCase::IgnoreCase))
			{
				return Entry.Class();
			}
		}
		return Fallback;
	}

	const FNodeClassEntry OperatorNodes[] = {
		{TEXT("Not Operation"), &ClassOf<UVornicDynamicOperatorNot>},
		{TEXT("And Operation"), &ClassOf<UVornicDynamicOperatorAnd>},
		{TEXT("And Operation (Legacy)"), &ClassOf<UVornicDynamicOperatorAndLegacy>},
		{TEXT("Or Operation"), &ClassOf<UVornicDynamicOperatorOr>},
		{TEXT("Or Operation (Legacy)"), &ClassOf<UVornicDynamicOperatorOrLegacy>},
		{TEXT("Concatenate String"), &ClassOf<UVornicDynamicOperatorConcatenateString>},
		{TEXT("Add"), &ClassOf<UVornicDynamicOperatorAdd>},
	};

	const FNodeClassEntry ResponseNodes[] = {
		{TEXT("Delay"), &ClassOf<UVornicDynamicResponseDelay>},
		{TEXT("Branch"), &ClassOf<UVornicDynamicResponseBranch>},
		{TEXT("Branch on Expression"), &ClassOf<UVornicDynamicResponseBranchOnExpression>},
		{TEXT("Loop"), &ClassOf<UVornicDynamicResponseLoop>},
		{TEXT("Set Cloud Attribute"), &ClassOf<UVornicDynamicResponseSetCloudAttribute>},
		{TEXT("Get Cloud Attribute"), &ClassOf<UVornicDynamicResponseGetCloudAttribute>},
		{TEXT("Do Then"), &ClassOf<UVornicDynamicResponseDoThen>},
		{TEXT("Attach To Hand"), &ClassOf<UVornicDynamicResponseAttachToHand>},
		{TEXT("Attach Sequence To Hand"), &ClassOf<UVornicDynamicResponseAttachSequenceToHand>},
		{TEXT("Has Valid OpenAI Key"), &ClassOf<UVornicDynamicResponseValidAiKey>},
		{TEXT("AI Agent Stop Listen (Text)"), &ClassOf<UVornicDynamicResponseAiAgentStopListenWithText>},
		{TEXT("Report Completed"), &ClassOf<UVornicDynamicResponseReport>},
		{TEXT("Report Score"), &ClassOf<UVornicDynamicResponseReportScore>},
	};

	const FNodeClassEntry StateNodes[] = {
		{TEXT("Nodes Overlap"), &ClassOf<UVornicDynamicStateOverlap>},
		{TEXT("Nodes Overlap (Legacy)"), &ClassOf<UVornicDynamicStateOverlapLegacy>},
		{TEXT("User Overlap Node (Legacy)"), &ClassOf<UVornicDynamicStateUserOverlapLegacy>},
		{TEXT("Node Is Grabbed"), &ClassOf<UVornicDynamicStateGrab>},
		{TEXT("Node Is Grabbed (Legacy)"), &ClassOf<UVornicDynamicStateGrabLegacy>},
		{TEXT("Watch Boolean Expression"), &ClassOf<UVornicDynamicStateBooleanExpression>},
		{TEXT("Watch Boolean Expression (Legacy)"), &ClassOf<UVornicDynamicStateBooleanExpressionLegacy>},
		{TEXT("Node Fully Assembled (Legacy)"), &ClassOf<UVornicDynamicStateNodeAssembledLegacy>},
		{TEXT("Node Fully Disassembled (Legacy)"), &ClassOf<UVornicDynamicStateNodeDisassembledLegacy>},
		{TEXT("Node Can Assemble (Legacy)"), &ClassOf<UVornicDynamicStateNodeCanAssembleLegacy>},
		{TEXT("Node Can Disassemble (Legacy)"), &ClassOf<UVornicDynamicStateNodeCanDisassembleLegacy>},
	};

	const FNodeClassEntry EventNodes[] = {
		{TEXT("Scene Start"), &ClassOf<UVornicDynamicEventSceneStart>},
		{TEXT("Node Triggered"), &ClassOf<UVornicDynamicEventNodeTriggered>},
		{TEXT("Node Triggered Location"), &ClassOf<UVornicDynamicEventNodeTriggeredLocation>},
		{TEXT("Node Entered Node"), &ClassOf<UVornicDynamicEventEnter>},
		{TEXT("Node Exited Node"), &ClassOf<UVornicDynamicEventLeave>},
		{TEXT("Node Grab Started"), &ClassOf<UVornicDynamicEventNodeGrabStart>},
		{TEXT("Node Grab Ended"), &ClassOf<UVornicDynamicEventNodeGrabEnd>},
		{TEXT("Node Hover Started"), &ClassOf<UVornicDynamicEventNodeHoverStart>},
		{TEXT("Node Hover Ended"), &ClassOf<UVornicDynamicEventNodeHoverEnd>},
		{TEXT("On True"), &ClassOf<UVornicDynamicEventOnTrue>},
		{TEXT("On False"), &ClassOf<UVornicDynamicEventOnFalse>},
		{TEXT("On Change"), &ClassOf<UVornicDynamicEventOnChange>},
		{TEXT("SceneState Applied"), &ClassOf<UVornicDynamicEventSceneStateApplied>},
		{TEXT("Sequence Ended"), &ClassOf<UVornicDynamicEventSequenceEnded>},
		{TEXT("Grip Pressed"), &ClassOf<UVornicDynamicEventGripPressed>},
		{TEXT("Grip Released"), &ClassOf<UVornicDynamicEventGripReleased>},
		{TEXT("Pre Question"), &ClassOf<UVornicDynamicEventPreQuestion>},
		{TEXT("Post Question"), &ClassOf<UVornicDynamicEventPostQuestion>},
		{TEXT("Quiz Pre Question"), &ClassOf<UVornicDynamicEventQuizPreQuestion>},
		{TEXT("Quiz Post Question"), &ClassOf<UVornicDynamicEventQuizPostQuestion>},
		{TEXT("Quiz Submitted"), &ClassOf<UVornicDynamicEventQuizSubmitted>},
		{TEXT("Error"), &ClassOf<UVornicDynamicEventError>},
		{TEXT("User Entered Node"), &ClassOf<UVornicDynamicEventUserEnter>},
		{TEXT("User Exited Node"), &ClassOf<UVornicDynamicEventUserLeave>},
		{TEXT("Ticker"), &ClassOf<UVornicDynamicEventTicker>},
		{TEXT("Voice Command Recognized"), &ClassOf<UVornicDynamicEventVoiceCommandRecognized>},
		{TEXT("Voice Command Test"), &ClassOf<UVornicDynamicEventVoiceCommandTest>},
		{TEXT("On Message Received"), &ClassOf<UVornicDynamicEventOnSocketMessage>},
		{TEXT("Hand Entered Node"), &ClassOf<UVornicDynamicEventHandEnterNode>},
		{TEXT("Hand Exited Node"), &ClassOf<UVornicDynamicEventHandExitNode>},
		{TEXT("Hand Entered Hand"), &ClassOf<UVornicDynamicEventHandEnterHand>},
		{TEXT("Hand Exited Hand"), &ClassOf<UVornicDynamicEventHandExitHand>},
		{TEXT("Hand Entered Node With User"), &ClassOf<UVornicDynamicEventHandEnterNodeWithUser>},
		{TEXT("Hand Exited Node With User"), &ClassOf<UVornicDynamicEventHandExitNodeWithUser>},
		{TEXT("Hand Entered Hand With User"), &ClassOf<UVornicDynamicEventHandEnterHandWithUser>},
		{TEXT("Hand Exited Hand With User"), &ClassOf<UVornicDynamicEventHandExitHandWithUser>},
		{TEXT("Node Added to Query"), &ClassOf<UVornicDynamicEventQueryNodeAdded>},
		{TEXT("Node Removed From Query"), &ClassOf<UVornicDynamicEventQueryNodeRemoved>},
		{TEXT("Node Assembled"), &ClassOf<UVornicDynamicEventNodeAssembled>},
		{TEXT("Node Disassembled"), &ClassOf<UVornicDynamicEventNodeDisassembled>},
		{TEXT("Node Can be Assembled"), &ClassOf<UVornicDynamicEventNodeCanAssemble>},
		{TEXT("Node Can be Disassembled"), &ClassOf<UVornicDynamicEventNodeCanDisassemble>},
		{TEXT("Node Can Not be Assembled"), &ClassOf<UVornicDynamicEventNodeCantAssemble>},
		{TEXT("Node Can be Not Disassembled"), &ClassOf<UVornicDynamicEventNodeCantDisassemble>},
		{TEXT("Node Attribute Added"), &ClassOf<UVornicDynamicEventNodeAttributeAdded>},
		{TEXT("Node Attribute Changed"), &ClassOf<UVornicDynamicEventNodeAttributeChanged>},
		{TEXT("Node Attribute Removed"), &ClassOf<UVornicDynamicEventNodeAttributeRemoved>},
		{TEXT("Variable Changed"), &ClassOf<UVornicDynamicEventVariableChanged>},
		{TEXT("AI Agent Start Talk"), &ClassOf<UVornicDynamicEventAiAgentTalkStart>},
		{TEXT("AI Agent End Talk"), &ClassOf<UVornicDynamicEventAiAgentTalkEnd>},
		{TEXT("On Key Pressed"), &ClassOf<UVornicDynamicEventOnKeyPressed>},
		{TEXT("On Key Released"), &ClassOf<UVornicDynamicEventOnKeyReleased>},
		{TEXT("Node Snapped"), &ClassOf<UVornicDynamicEventNodeSnapped>},
		{TEXT("Node Ready to Snap"), &ClassOf<UVornicDynamicEventNodeCanSnap>},
		{TEXT("Dynamic Menu Item Triggered"), &ClassOf<UVornicDynamicEventAnyDynamicMenuItemTriggered>},
		{TEXT("Dynamic Menu Item Triggered (ID)"), &ClassOf<UVornicDynamicEventAnyDynamicMenuItemIDTriggered>},
		{TEXT("Dynamic Menu Item Triggered (Node)"), &ClassOf<UVornicDynamicEventDynamicMenuItemNodeTriggered>},
		{TEXT("Dynamic Menu Item Triggered (Node + ID)"), &ClassOf<UVornicDynamicEventDynamicMenuItemNodeIDTriggered>},
		{TEXT("Custom Event Triggered"), &ClassOf<UVornicDynamicEventCustomEventTriggered>},
		{TEXT("User Joined"), &ClassOf<UVornicDynamicEventUserJoined>},
		{TEXT("On QR Detected"), &ClassOf<UVornicDynamicEventOnQRCodeMsg>},
	};
}

UClass* AVornicReaderActor::GetDynamicNodeClass(EDynamicNodeKind Category, const FString& Name)
{
	switch (Category)
	{
	case EDynamicNodeKind::Source:
		return UVornicSourceDynamicNode::StaticClass();
	case EDynamicNodeKind::Event:
		return FindNodeClass(EventNodes, Name, UVornicDynamicEvent::StaticClass());
	case EDynamicNodeKind::Response:
		return FindNodeClass(ResponseNodes, Name, UVornicDynamicResponseScript::StaticClass());
	case EDynamicNodeKind::State:
		return FindNodeClass(StateNodes, Name, UVornicDynamicNode::StaticClass());
	case EDynamicNodeKind::Operator:
		return FindNodeClass(OperatorNodes, Name, UVornicDynamicNode::StaticClass());
	default:
		return nullptr;
	}
}

void AVornicReaderActor::FinishLoadDynamicNode(FVornicLoadedData* Record)
{
	FVornicLoadedDynamicNode& Loaded = static_cast<FVornicLoadedDynamicNode&>(*Record);
	UClass* Class = GetDynamicNodeClass(Loaded.NodeKind, Loaded.NodeName);
	if (!Class)
	{
		return;
	}
	if (Loaded.NodeKind == EDynamicNodeKind::Response
		&& (Loaded.NodeName.Equals(TEXT("Report Completed"), ESearchCase::IgnoreCase) || Loaded.NodeName.Equals(TEXT("Report Score"), ESearchCase::IgnoreCase)))
	{
		bHasLearningData = true;
	}
	AVornicEventManager* Events = GameState ? GameState->EventManagerActor : nullptr;
	UVornicDynamicNode* Node = NewObject<UVornicDynamicNode>(IsValid(Events) ? static_cast<UObject*>(Events) : this, Class);
	if (!IsValid(Node))
	{
		return;
	}
	Node->NodeKind = Loaded.NodeKind;
	Node->NodeGUID = Loaded.NodeGuid;
	Node->NodeName = Loaded.NodeName;
	Node->Script = Loaded.Script;
	Node->ScriptFunctionName = Loaded.ScriptFunctionName;
	Node->bScriptControlExecution = Loaded.bScriptControlExecution;
	Node->InputPorts = MoveTemp(Loaded.InputPorts);
	Loaded.InputPorts.Empty();
	// One empty entry per input port, for the connection that will feed it.
	Node->InputConnections.AddZeroed(Node->InputPorts.Num());
	Node->OutputPorts = MoveTemp(Loaded.OutputPorts);
	Loaded.OutputPorts.Empty();
	if (IsValid(Events))
	{
		Events->AddDynamicNode(Node);
	}
	Record->Object = Node;
	if (Record->GUID.IsValid())
	{
		Record->Entity = nullptr;
	}
}
