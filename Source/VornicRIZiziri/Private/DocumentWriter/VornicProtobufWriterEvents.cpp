// Legacy event-response systems in the scene-logic section: each system with its identity, its one
// event and its responses in order. Every reference to another entity goes through RemapGuid, so
// that links between records (a system's group, a change-state target, a watched response) agree.
#include "DocumentWriter/VornicProtobufWriter.h"

#include "Actions.pb.h"
#include "DocumentWriter/VornicWriterConvert.h"
#include "EventsSystems/VornicEvent.h"
#include "EventsSystems/VornicEventResponseSystem.h"
#include "EventsSystems/VornicEventVoiceCommand.h"
#include "EventsSystems/VornicResponse.h"
#include "VRData.pb.h"

#include <cmath>

using VornicWriterConvert::ToUtf8;

namespace
{
	// Records and the links that point at them go through this same conversion, so two equal GUIDs
	// give the same text on both sides. RemapGuid is called here without a writer object, which
	// lets the static event writers use this helper too.
	std::string Key(const FVornicGUID& Guid) { return ToUtf8(VornicProtobufWriter::RemapGuid(Guid)); }

	// An enter or leave event names the local user by the reserved player key.
	std::string NodeOrPlayer(const FVornicGUID& Guid) { return Guid == FVornicGUID::PlayerGUID ? std::string("Player") : Key(Guid); }

	// A hand mask as the signed decimal text of its low 32 bits.
	std::string HandMask(uint64 Mask) { return std::to_string(int32(uint32(Mask & 0xFFFFFFFFull))); }

	// Shared by the video and sound responses, so both write the same action values.
	VornicProtoBuf::MediaActionType MediaAction(EMediaActionType Action)
	{
		switch (Action)
		{
		case EMediaActionType::ePlay:
			return VornicProtoBuf::PLAY;
		case EMediaActionType::ePause:
			return VornicProtoBuf::PAUSE;
		case EMediaActionType::eSeek:
			return VornicProtoBuf::SEEK;
		case EMediaActionType::ePlayDuration:
			return VornicProtoBuf::PLAY_DURATION;
		// Toggle has no case of its own: it and any value not listed above are written as TOGGLE.
		default:
			return VornicProtoBuf::TOGGLE;
		}
	}

	// The reader maps the words back to 1.0 / Medium / anything else.
	const char* VibrationWord(float Value, float Medium)
	{
		// The top level is tested first because a value of 1.0 also passes the medium test below.
		// The result is a level and not the number, so 0.8 and 0.9 with a medium of 0.75 both
		// become "Medium" and can't be told apart afterwards.
		if (Value >= 1.0f)
		{
			return "High";
		}
		// The medium bound is inclusive: with a medium of 0.5, exactly 0.5 gives "Medium" and 0.49
		// gives "Low". Zero and negative values also end up as "Low".
		return Value >= Medium ? "Medium" : "Low";
	}

	// Returns string literals, so the pointer stays valid for the whole run and the caller frees
	// nothing.
	const char* HandWord(EControllerHand Hand)
	{
		// The switch works on the raw number: 0 is left, 1 is right, and any other enumerator,
		// such as one with the value 2, is written as "Both".
		switch (uint8(Hand))
		{
		case 0:
			return "Left";
		case 1:
			return "Right";
		default:
			return "Both";
		}
	}

	// The dispatch by class: each kind's class with its writer, the first class that matches wins
	// (the classes are leaves of their families, none derives from another).
	struct FEventKind
	{
		UClass* Class;
		// A plain function pointer without a writer argument, which is why the event writers have
		// to be static members. An event writer that needed the writer's own state would need the
		// form that FResponseKind uses.
		VornicProtoBuf::VREventData* (*Write)(UVornicEvent*);
	};

	// Builds one table row from an event class and its writer. The writer's parameter type must
	// match TEvent, so pairing a class with the writer of another kind fails to compile.
	template <typename TEvent, VornicProtoBuf::VREventData* (*Write)(TEvent*)>
	FEventKind EventKind()
	{
		// Write is a template argument and not a capture, so the lambda converts to the plain
		// pointer stored in the row. The static_cast does no check of its own: a row may be called
		// only after IsA has confirmed the class.
		return {TEvent::StaticClass(), [](UVornicEvent* Event) { return Write(static_cast<TEvent*>(Event)); }};
	}

	// The counterpart of FEventKind for responses. Its function also takes the writer, because
	// response writers are ordinary members and some of them call other members, such as
	// processAction and GetRenamedFile.
	struct FResponseKind
	{
		UClass* Class;
		VornicProtoBuf::VREventResponseData* (*Write)(VornicProtobufWriter&, UVornicResponse*);
	};

	// The member function is a template argument, so the row holds no writer and the same table
	// serves whichever writer is passed in at the call.
	template <typename TResponse, VornicProtoBuf::VREventResponseData* (VornicProtobufWriter::*Write)(TResponse*)>
	FResponseKind ResponseKind()
	{
		// As with events, the cast relies on the IsA test made by processResponse just before the
		// call.
		return {TResponse::StaticClass(), [](VornicProtobufWriter& Writer, UVornicResponse* Response) { return (Writer.*Write)(static_cast<TResponse*>(Response)); }};
	}

	// The record of the system's event; null for none and for kinds the document has no record for.
	// The scene start has no writer of its own (its record is empty).
	VornicProtoBuf::VREventData* EventRecord(UVornicEvent* Event)
	{
		// Also covers a system that has no event, since IsValid is false for null as well as for
		// an object being destroyed. The writers in the table read their event without a further
		// check, so this test has to come first.
		if (!IsValid(Event))
		{
			return nullptr;
		}
		if (Cast<UVornicEventSceneStart>(Event))
		{
			auto* Out = new VornicProtoBuf::VREventData();
			// Asking for the mutable sub-message is enough to mark it present. Without this call
			// the record would not show which event it stands for.
			Out->mutable_scenestart();
			return Out;
		}
		// Built on the first call and kept for the rest of the run; the rows hold only classes and
		// function pointers, no event or writer. A new event kind needs a row here, otherwise its
		// systems are written without event data.
		static const FEventKind Kinds[] = {
			EventKind<UVornicEventEnter, &VornicProtobufWriter::processEventEnter>(),
			EventKind<UVornicEventLeave, &VornicProtobufWriter::processEventLeave>(),
			EventKind<UVornicEventSceneStateApplied, &VornicProtobufWriter::processEventSceneStateApplied>(),
			EventKind<UVornicEventGripPressed, &VornicProtobufWriter::processEventGripPressed>(),
			EventKind<UVornicEventSequenceEnded, &VornicProtobufWriter::processEventSequenceEnded>(),
			EventKind<UVornicEventVarConditionChanged, &VornicProtobufWriter::processEventVariableChanged>(),
			EventKind<UVornicEventGrabStart, &VornicProtobufWriter::processEventGrabStart>(),
			EventKind<UVornicEventGrabEnd, &VornicProtobufWriter::processEventGrabEnd>(),
			EventKind<UVornicEventPostQuestion, &VornicProtobufWriter::processEventPostQuestion>(),
			EventKind<UVornicEventPreQuestion, &VornicProtobufWriter::processEventPreQuestion>(),
			EventKind<UVornicEventQuizSubmitted, &VornicProtobufWriter::processEventQuizSubmitted>(),
			EventKind<UVornicEventNodeTriggered, &VornicProtobufWriter::processEventNodeTriggered>(),
			EventKind<UVornicEventResponseExecuted, &VornicProtobufWriter::processEventResponseExecuted>(),
			EventKind<UVornicEventHandEnteredObject, &VornicProtobufWriter::processEventHandEnteredObject>(),
			EventKind<UVornicEventHandEnteredHand, &VornicProtobufWriter::processEventHandEnteredHand>(),
			EventKind<UVornicEventVoiceCommand, &VornicProtobufWriter::processEventVoiceCommand>(),
			EventKind<UVornicEventOnAnyVoice, &VornicProtobufWriter::processEventOnAnyVoice>(),
		};
		for (const FEventKind& Kind : Kinds)
		{
			// IsA accepts subclasses as well as the exact class. If a class that derives from
			// another listed one were ever added, its row would have to stand before that of its
			// base, or the base's writer would take it.
			if (Event->IsA(Kind.Class))
			{
				return Kind.Write(Event);
			}
		}
		// The caller takes null as a sign to leave the event field unset and still writes the
		// system.
		return nullptr;
	}
} // namespace

// Like the other event writers, it returns a new heap record that the caller must take over;
// processEventResponseSystem hands it to the system's record.
VornicProtoBuf::VREventData* VornicProtobufWriter::processEventEnter(UVornicEventEnter* Event)
{
	auto* Out = new VornicProtoBuf::VREventData();
	// Either side may be the player, so both ids go through NodeOrPlayer. The comparison is made
	// with the GUID as stored, before any remapping. Repeated calls to the mutable accessor return
	// the same sub-message, so both ids land in one record.
	Out->mutable_enterevent()->set_movingobjectid(NodeOrPlayer(Event->MovingNodeGUID));
	Out->mutable_enterevent()->set_areaobjectid(NodeOrPlayer(Event->AreaNodeGUID));
	return Out;
}

VornicProtoBuf::VREventData* VornicProtobufWriter::processEventLeave(UVornicEventLeave* Event)
{
	auto* Out = new VornicProtoBuf::VREventData();
	// The same id rules as for entering, so an enter event and a leave event on the same pair of
	// objects carry identical ids.
	Out->mutable_leaveevent()->set_movingobjectid(NodeOrPlayer(Event->MovingNodeGUID));
	Out->mutable_leaveevent()->set_areaobjectid(NodeOrPlayer(Event->AreaNodeGUID));
	return Out;
}

VornicProtoBuf::VREventData* VornicProtobufWriter::processEventSceneStateApplied(UVornicEventSceneStateApplied* Event)
{
	auto* Out = new VornicProtoBuf::VREventData();
	Out->mutable_scenestateappliedevent()->set_scenestateid(Key(Event->SceneStateGUID));
	return Out;
}

VornicProtoBuf::VREventData* VornicProtobufWriter::processEventGripPressed(UVornicEventGripPressed* Event)
{
	auto* Out = new VornicProtoBuf::VREventData();
	// The hand is already text here and is passed on as it stands, unlike the vibration response,
	// which turns an enum into a word.
	Out->mutable_grippressed()->set_controllerhand(ToUtf8(Event->ControllerHand));
	// Only the released state is tested; any other state is written as "Pressed".
	Out->mutable_grippressed()->set_gripstate(Event->GripState == EVornicGripState::eReleased ? "Released" : "Pressed");
	return Out;
}

VornicProtoBuf::VREventData* VornicProtobufWriter::processEventSequenceEnded(UVornicEventSequenceEnded* Event)
{
	auto* Out = new VornicProtoBuf::VREventData();
	Out->mutable_sequenceendedevent()->set_sequenceid(Key(Event->SequenceGUID));
	return Out;
}

VornicProtoBuf::VREventData* VornicProtobufWriter::processEventVariableChanged(UVornicEventVarConditionChanged* Event)
{
	auto* Out = new VornicProtoBuf::VREventData();
	// The condition is written as plain text, so any ids inside it are not remapped here.
	Out->mutable_variablechangedevent()->set_condition(ToUtf8(Event->Condition));
	return Out;
}

VornicProtoBuf::VREventData* VornicProtobufWriter::processEventGrabStart(UVornicEventGrabStart* Event)
{
	auto* Out = new VornicProtoBuf::VREventData();
	// Uses Key and not NodeOrPlayer: the reserved player word is written only by the enter and
	// leave events.
	Out->mutable_grabstart()->set_objectid(Key(Event->NodeGUID));
	return Out;
}

VornicProtoBuf::VREventData* VornicProtobufWriter::processEventGrabEnd(UVornicEventGrabEnd* Event)
{
	auto* Out = new VornicProtoBuf::VREventData();
	Out->mutable_grabend()->set_objectid(Key(Event->NodeGUID));
	return Out;
}

VornicProtoBuf::VREventData* VornicProtobufWriter::processEventPostQuestion(UVornicEventPostQuestion* Event)
{
	auto* Out = new VornicProtoBuf::VREventData();
	Out->mutable_postquestion()->set_quiznodeid(Key(Event->QuizNodeGUID));
	// The question id is text and is written unchanged, while the quiz node it belongs to is
	// remapped like any other entity.
	Out->mutable_postquestion()->set_questionid(ToUtf8(Event->QuestionID));
	return Out;
}

VornicProtoBuf::VREventData* VornicProtobufWriter::processEventPreQuestion(UVornicEventPreQuestion* Event)
{
	auto* Out = new VornicProtoBuf::VREventData();
	Out->mutable_prequestion()->set_quiznodeid(Key(Event->QuizNodeGUID));
	Out->mutable_prequestion()->set_questionid(ToUtf8(Event->QuestionID));
	return Out;
}

VornicProtoBuf::VREventData* VornicProtobufWriter::processEventQuizSubmitted(UVornicEventQuizSubmitted* Event)
{
	auto* Out = new VornicProtoBuf::VREventData();
	Out->mutable_quizsubmitted()->set_quiznodeid(Key(Event->QuizNodeGUID));
	return Out;
}

VornicProtoBuf::VREventData* VornicProtobufWriter::processEventNodeTriggered(UVornicEventNodeTriggered* Event)
{
	auto* Out = new VornicProtoBuf::VREventData();
	Out->mutable_nodetriggered()->set_objectid(Key(Event->NodeGUID));
	return Out;
}

VornicProtoBuf::VREventData* VornicProtobufWriter::processEventResponseExecuted(UVornicEventResponseExecuted* Event)
{
	auto* Out = new VornicProtoBuf::VREventData();
	// Matches the guid that processEventResponseSystem stamps on each response record, since both
	// are made by Key; that is how the watched response is found again.
	Out->mutable_responseexecuted()->set_responseguid(Key(Event->ResponseGUID));
	return Out;
}

// One event class covers two document records. The flag picks which sub-message is created, and
// only that one may be touched, because even asking for the other would mark it present.
VornicProtoBuf::VREventData* VornicProtobufWriter::processEventHandEnteredObject(UVornicEventHandEnteredObject* Event)
{
	auto* Out = new VornicProtoBuf::VREventData();
	if (Event->bIsLeave)
	{
		// The mask is written as signed text: 3 gives "3", while a mask with all low 32 bits set
		// gives "-1". Bits above the low 32 are dropped, so 0x100000003 also gives "3".
		Out->mutable_handleavenode()->set_movinghandflag(HandMask(Event->HandMask));
		Out->mutable_handleavenode()->set_areaobjectid(Key(Event->AreaNodeGUID));
	}
	else
	{
		Out->mutable_handenternode()->set_movinghandflag(HandMask(Event->HandMask));
		Out->mutable_handenternode()->set_areaobjectid(Key(Event->AreaNodeGUID));
	}
	return Out;
}

// The same leave or enter choice as for objects, but both sides are hands, so the area is a mask
// too and no GUID is involved.
VornicProtoBuf::VREventData* VornicProtobufWriter::processEventHandEnteredHand(UVornicEventHandEnteredHand* Event)
{
	auto* Out = new VornicProtoBuf::VREventData();
	if (Event->bIsLeave)
	{
		Out->mutable_handleavehand()->set_movinghandflag(HandMask(Event->MovingHandMask));
		Out->mutable_handleavehand()->set_areahandflag(HandMask(Event->AreaHandMask));
	}
	else
	{
		Out->mutable_handenterhand()->set_movinghandflag(HandMask(Event->MovingHandMask));
		Out->mutable_handenterhand()->set_areahandflag(HandMask(Event->AreaHandMask));
	}
	return Out;
}

VornicProtoBuf::VREventData* VornicProtobufWriter::processEventVoiceCommand(UVornicEventVoiceCommand* Event)
{
	auto* Out = new VornicProtoBuf::VREventData();
	// ProcessVoiceCommand writes the command's own id through the same remapping and text
	// conversion, so the event and the command agree.
	Out->mutable_voicecommand()->set_commandid(Key(Event->CommandGUID));
	return Out;
}

VornicProtoBuf::VREventData* VornicProtobufWriter::processEventOnAnyVoice(UVornicEventOnAnyVoice* Event)
{
	auto* Out = new VornicProtoBuf::VREventData();
	Out->mutable_onsound()->set_commandvariableuuid(Key(Event->VariableGUID));
	return Out;
}

// Picks the writer by class and returns a new record that the caller must take over, or null when
// nothing is to be written. The record comes back without its guid; processEventResponseSystem
// sets that in one place for every kind.
VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponse(UVornicResponse* Response)
{
	if (!IsValid(Response))
	{
		return nullptr;
	}
	// Shared by all writers, since the rows keep no writer of their own. A response class without
	// a row falls through to null and is left out of its system, so a new kind needs both a member
	// function and a row here.
	static const FResponseKind Kinds[] = {
		ResponseKind<UVornicResponseApplySceneState, &VornicProtobufWriter::processResponseApplySceneState>(),
		ResponseKind<UVornicResponseChangeAction, &VornicProtobufWriter::processResponseChangeAction>(),
		ResponseKind<UVornicResponseChangeVariable, &VornicProtobufWriter::processResponseChangeVariable>(),
		ResponseKind<UVornicResponsePlaySequence, &VornicProtobufWriter::processResponsePlaySequence>(),
		ResponseKind<UVornicResponsePlaySound, &VornicProtobufWriter::processResponsePlaySound>(),
		ResponseKind<UVornicResponseChangeGrabState, &VornicProtobufWriter::processResponseChangeGrabState>(),
		ResponseKind<UVornicResponseChangeSystemState, &VornicProtobufWriter::processResponseChangeSystemState>(),
		ResponseKind<UVornicResponseGlowObject, &VornicProtobufWriter::processResponseGlowObject>(),
		ResponseKind<UVornicResponsePointToObject, &VornicProtobufWriter::processResponsePointToObject>(),
		ResponseKind<UVornicResponseRemPointToObject, &VornicProtobufWriter::processResponseRemPointToObject>(),
		ResponseKind<UVornicResponseMessageBox, &VornicProtobufWriter::processResponseMessageBox>(),
		ResponseKind<UVornicResponseStopSequence, &VornicProtobufWriter::processResponseStopSequence>(),
		ResponseKind<UVornicResponseUnglowObject, &VornicProtobufWriter::processResponseUnglowObject>(),
		ResponseKind<UVornicResponseVideo, &VornicProtobufWriter::processResponseVideo>(),
		ResponseKind<UVornicResponseSound, &VornicProtobufWriter::processResponseSound>(),
		ResponseKind<UVornicResponseTeleportToCamera, &VornicProtobufWriter::processResponseTeleport>(),
		ResponseKind<UVornicResponseFallDown, &VornicProtobufWriter::processResponseFallDown>(),
		ResponseKind<UVornicResponseSetPosition, &VornicProtobufWriter::processResponseSetPosition>(),
		ResponseKind<UVornicResponseResetOrientation, &VornicProtobufWriter::processResponseResetOrientation>(),
		ResponseKind<UVornicResponseShowHide, &VornicProtobufWriter::processResponseShowHide>(),
		ResponseKind<UVornicResponseDelay, &VornicProtobufWriter::processResponseDelay>(),
		ResponseKind<UVornicResponseAccessAttributeValue, &VornicProtobufWriter::processResponseAccessAttributeValue>(),
		ResponseKind<UVornicResponseCheckExpression, &VornicProtobufWriter::processResponseCheckExpression>(),
		ResponseKind<UVornicResponseChangeEquipmentStt, &VornicProtobufWriter::processResponseChangeEquipmentState>(),
		ResponseKind<UVornicResponseQuiz, &VornicProtobufWriter::processResponseActivateQuiz>(),
		ResponseKind<UVornicResponseChangeGrabbableSequence, &VornicProtobufWriter::processResponseChangeGrabbableSequence>(),
		ResponseKind<UVornicResponseSetParent, &VornicProtobufWriter::processResponseSetParent>(),
		ResponseKind<UVornicResponseResetParent, &VornicProtobufWriter::processResponseResetParent>(),
		ResponseKind<UVornicResponseEnablePhysics, &VornicProtobufWriter::processResponseEnablePhysics>(),
		ResponseKind<UVornicResponseVibrateController, &VornicProtobufWriter::processResponseVibrateController>(),
	};
	for (const FResponseKind& Kind : Kinds)
	{
		// Subclasses match as well, so the order of rows would begin to matter if one listed class
		// came to derive from another.
		if (Response->IsA(Kind.Class))
		{
			// Passes this writer along so that the member function runs on the current document's
			// state.
			return Kind.Write(*this, Response);
		}
	}
	// Script and report responses have no record in the document.
	return nullptr;
}

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponseApplySceneState(UVornicResponseApplySceneState* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	Out->mutable_applyscenestate()->set_scenestateid(Key(Response->SceneStateGUID));
	return Out;
}

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponseChangeAction(UVornicResponseChangeAction* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	VornicProtoBuf::VREventResponseChangeActionData& Data = *Out->mutable_changeaction();
	Data.set_scenenodeid(Key(Response->NodeGUID));
	// An action that yields no record leaves the field unset, but the response is still written
	// with its node id. On success the record takes over the action without copying it.
	if (VornicProtoBuf::Action* Action = processAction(Response->GetAction()))
	{
		Data.set_allocated_action(Action);
	}
	return Out;
}

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponseChangeVariable(UVornicResponseChangeVariable* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	Out->mutable_changevariable()->set_variableuuid(Key(Response->VariableGUID));
	// The new value is written as text, whatever kind of variable the GUID names.
	Out->mutable_changevariable()->set_value(ToUtf8(Response->Value));
	return Out;
}

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponsePlaySequence(UVornicResponsePlaySequence* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	Out->mutable_playsequence()->set_sequenceid(Key(Response->SequenceGUID));
	Out->mutable_playsequence()->set_loop(Response->bLoop);
	return Out;
}

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponsePlaySound(UVornicResponsePlaySound* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	// This response names a sound file and not a node, so the name goes through GetRenamedFile,
	// the lookup that the grass textures use too, and not through Key.
	Out->mutable_playsound()->set_filepath(ToUtf8(GetRenamedFile(Response->FileName)));
	Out->mutable_playsound()->set_loop(Response->bLoop);
	return Out;
}

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponseChangeGrabState(UVornicResponseChangeGrabState* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	Out->mutable_changegrabablestate()->set_scenenodeid(Key(Response->NodeGUID));
	Out->mutable_changegrabablestate()->set_statetoapply(Response->bGrabbable);
	return Out;
}

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponseChangeSystemState(UVornicResponseChangeSystemState* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	Out->mutable_changesystemstate()->set_systemid(Key(Response->SystemGUID));
	Out->mutable_changesystemstate()->set_newstate(Response->bEnable);
	return Out;
}

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponseGlowObject(UVornicResponseGlowObject* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	Out->mutable_glowobject()->set_nodeid(Key(Response->NodeGUID));
	Out->mutable_glowobject()->set_duration(Response->Duration);
	return Out;
}

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponsePointToObject(UVornicResponsePointToObject* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	Out->mutable_pointtoobject()->set_nodeid(Key(Response->NodeGUID));
	Out->mutable_pointtoobject()->set_duration(Response->Duration);
	return Out;
}

// The parameter has no name because nothing is read from it.
VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponseRemPointToObject(UVornicResponseRemPointToObject*)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	// This record has no fields to fill; the presence of the empty sub-message is what tells the
	// kind of response.
	Out->mutable_rempointtoobject();
	return Out;
}

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponseMessageBox(UVornicResponseMessageBox* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	Out->mutable_msgbox()->set_nodeid(Key(Response->NodeGUID));
	Out->mutable_msgbox()->set_title(ToUtf8(Response->Title));
	Out->mutable_msgbox()->set_body(ToUtf8(Response->Body));
	return Out;
}

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponseStopSequence(UVornicResponseStopSequence* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	// SequenceID holds a GUID here despite its name, so it is remapped and matches the id written
	// by the play response for the same sequence.
	Out->mutable_stopsequence()->set_sequenceid(Key(Response->SequenceID));
	return Out;
}

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponseUnglowObject(UVornicResponseUnglowObject* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	Out->mutable_unglowobject()->set_nodeid(Key(Response->NodeGUID));
	return Out;
}

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponseVideo(UVornicResponseVideo* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	Out->mutable_videoresponse()->set_materialguid(Key(Response->VideoMaterialGUID));
	// The time is written for every action type, not just for those that seek or play for a
	// duration.
	Out->mutable_videoresponse()->set_time(Response->Time);
	Out->mutable_videoresponse()->set_type(MediaAction(Response->ActionType));
	return Out;
}

// Addresses a sound node by id and supports all media actions, whereas processResponsePlaySound
// starts from a file name.
VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponseSound(UVornicResponseSound* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	Out->mutable_soundresponse()->set_soundnodeid(Key(Response->SoundNodeGUID));
	Out->mutable_soundresponse()->set_time(Response->Time);
	Out->mutable_soundresponse()->set_type(MediaAction(Response->ActionType));
	return Out;
}

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponseTeleport(UVornicResponseTeleportToCamera* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	// The camera is written as an ordinary node id.
	Out->mutable_teleport()->set_nodeid(Key(Response->CameraGUID));
	return Out;
}

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponseFallDown(UVornicResponseFallDown* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	Out->mutable_falldown()->set_nodeid(Key(Response->NodeGUID));
	return Out;
}

// The three coordinates are given as ids of variables and not as numbers; one record form serves
// both directions, told apart by the direction field.
VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponseSetPosition(UVornicResponseSetPosition* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	VornicProtoBuf::VREventResponseSetPositionData& Data = *Out->mutable_setposition();
	Data.set_nodeid(Key(Response->NodeGUID));
	Data.set_xvariableuuid(Key(Response->XVariableGUID));
	Data.set_yvariableuuid(Key(Response->YVariableGUID));
	Data.set_zvariableuuid(Key(Response->ZVariableGUID));
	// Direction is stored as a raw byte, hence the cast of the enumerator. Any value other than
	// eGET is written as SET.
	Data.set_direction(Response->Direction == uint8(EPositionResponseType::eGET) ? VornicProtoBuf::GET : VornicProtoBuf::SET);
	return Out;
}

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponseResetOrientation(UVornicResponseResetOrientation* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	Out->mutable_resetorientation()->set_nodeid(Key(Response->NodeGUID));
	// Every orientation type except eUP is written as ALL.
	Out->mutable_resetorientation()->set_type(Response->OrientationType == EOrientationType::eUP ? VornicProtoBuf::UP : VornicProtoBuf::ALL);
	return Out;
}

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponseShowHide(UVornicResponseShowHide* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	Out->mutable_showhide()->set_nodeid(Key(Response->NodeGUID));
	Out->mutable_showhide()->set_isshow(Response->bShow);
	return Out;
}

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponseDelay(UVornicResponseDelay* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	Out->mutable_delay()->set_duration(Response->Duration);
	return Out;
}

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponseAccessAttributeValue(UVornicResponseAccessAttributeValue* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	VornicProtoBuf::VREventResponseAccessAttributeValueData& Data = *Out->mutable_accessattributevalue();
	// Operation is a plain number here: 0 is GET and anything else, such as 1 or 2, is SET. These
	// enumerators belong to this message and are not the GET and SET that the position response
	// uses.
	Data.set_operation(Response->Operation == 0 ? VornicProtoBuf::VREventResponseAccessAttributeValueData::GET
												 : VornicProtoBuf::VREventResponseAccessAttributeValueData::SET);
	Data.set_nodeid(Key(Response->NodeGUID));
	Data.set_attributename(ToUtf8(Response->AttributeName));
	Data.set_variableuuid(Key(Response->VariableGUID));
	return Out;
}

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponseCheckExpression(UVornicResponseCheckExpression* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	// The expression is copied as text; variables named inside it are not remapped at this point.
	Out->mutable_checkexpression()->set_expression(ToUtf8(Response->Expression));
	return Out;
}

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponseChangeEquipmentState(UVornicResponseChangeEquipmentStt* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	Out->mutable_changeequipmentstate()->set_scenenodeid(Key(Response->NodeGUID));
	Out->mutable_changeequipmentstate()->set_equiptoapply(Response->bEquip);
	return Out;
}

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponseActivateQuiz(UVornicResponseQuiz* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	Out->mutable_quizresponse()->set_quiznodeid(Key(Response->QuizNodeGUID));
	return Out;
}

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponseChangeGrabbableSequence(UVornicResponseChangeGrabbableSequence* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	Out->mutable_changegrabbablesequence()->set_nodeid(Key(Response->NodeGUID));
	Out->mutable_changegrabbablesequence()->set_sequenceid(Key(Response->SequenceGUID));
	return Out;
}

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponseSetParent(UVornicResponseSetParent* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	Out->mutable_setparent()->set_nodeid(Key(Response->NodeGUID));
	// Both ends of the link are remapped, so the child and the parent still refer to the written
	// nodes.
	Out->mutable_setparent()->set_parentid(Key(Response->ParentGUID));
	return Out;
}

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponseResetParent(UVornicResponseResetParent* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	Out->mutable_resetparent()->set_nodeid(Key(Response->NodeGUID));
	return Out;
}

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponseEnablePhysics(UVornicResponseEnablePhysics* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	Out->mutable_enabledisablephysics()->set_nodeid(Key(Response->NodeGUID));
	Out->mutable_enabledisablephysics()->set_isenable(Response->bEnable);
	return Out;
}

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponseVibrateController(UVornicResponseVibrateController* Response)
{
	auto* Out = new VornicProtoBuf::VREventResponseData();
	VornicProtoBuf::VREventResponseVibrateController& Data = *Out->mutable_vibratecontroller();
	Data.set_isvibrate(Response->bVibrate);
	Data.set_controllerhand(HandWord(Response->Hand));
	// The two levels have different medium bounds, so the same number can give different words:
	// 0.6 is "Low" as a strength but "Medium" as a frequency.
	Data.set_strength(VibrationWord(Response->Strength, 0.75f));
	Data.set_frequency(VibrationWord(Response->Frequency, 0.5f));
	// Written as it is, with no rounding to a level.
	Data.set_duration(double(Response->Duration));
	return Out;
}

// Writes the system's own fields first, then its event, then its responses. Returns a new record
// that the caller must take over, or null for a system that is no longer valid.
VornicProtoBuf::VREventResponseSystem* VornicProtobufWriter::processEventResponseSystem(UVornicEventResponseSystem* System)
{
	if (!IsValid(System))
	{
		return nullptr;
	}
	auto* Out = new VornicProtoBuf::VREventResponseSystem();
	Out->set_groupid(Key(System->GroupGuid));
	Out->set_name(ToUtf8(System->Name));
	// A change-state response writes its target through the same Key, which is what ties it to
	// this system.
	Out->set_systemid(Key(System->SystemGuid));
	Out->set_enabledstate(System->bEnabled);
	// A system with no event, or with one that has no record, is still written so that its
	// identity, group and responses are kept; only the event field stays unset.
	if (VornicProtoBuf::VREventData* Event = EventRecord(System->SystemEvent))
	{
		Out->set_allocated_eventdata(Event);
	}
	// Records are added in the order of the list, but entries without a record are skipped. With
	// three responses of which the second is a script response, the document holds two records, so
	// positions in the document need not match those in SystemResponses.
	for (UVornicResponse* Response : System->SystemResponses)
	{
		// The null test also protects the line below it: a record comes back only for a valid
		// response, so reading ResponseGUID there can't meet a null pointer.
		if (VornicProtoBuf::VREventResponseData* Record = processResponse(Response))
		{
			// Set here for every kind, so the single response writers need not do it. An event
			// that waits for this response writes the same id.
			Record->set_guid(Key(Response->ResponseGUID));
			// Hands the record over without a copy; from here on the system record owns it, and it
			// must not be deleted or added a second time.
			Out->mutable_responsesdata()->AddAllocated(Record);
		}
	}
	return Out;
}
