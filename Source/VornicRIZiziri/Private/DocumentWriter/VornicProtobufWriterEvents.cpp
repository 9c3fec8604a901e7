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
	std::string Key(const FVornicGUID& Guid) { return ToUtf8(VornicProtobufWriter::RemapGuid(Guid)); }

	// An enter or leave event names the local user by the reserved player key.
	std::string NodeOrPlayer(const FVornicGUID& Guid) { return Guid == FVornicGUID::PlayerGUID ? std::string("Player") : Key(Guid); }

	// A hand mask as the signed decimal text of its low 32 bits.
	std::string HandMask(uint64 Mask) { return std::to_string(int32(uint32(Mask & 0xFFFFFFFFull))); }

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
		default:
			return VornicProtoBuf::TOGGLE;
		}
	}

	// The reader maps the words back to 1.0 / Medium / anything else.
	const char* VibrationWord(float Value, float Medium)
	{
		if (Value >= 1.0f)
		{
			return "High";
		}
		return Value >= Medium ? "Medium" : "Low";
	}

	const char* HandWord(EControllerHand Hand)
	{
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

	// The event's record, or null for no event or a kind the document has no record for.
	VornicProtoBuf::VREventData* EventRecord(UVornicEvent* Event)
	{
		if (!IsValid(Event))
		{
			return nullptr;
		}
		auto Out = std::make_unique<VornicProtoBuf::VREventData>();
		if (const auto* Enter = Cast<UVornicEventEnter>(Event))
		{
			Out->mutable_enterevent()->set_movingobjectid(NodeOrPlayer(Enter->MovingNodeGUID));
			Out->mutable_enterevent()->set_areaobjectid(NodeOrPlayer(Enter->AreaNodeGUID));
		}
		else if (const auto* Leave = Cast<UVornicEventLeave>(Event))
		{
			Out->mutable_leaveevent()->set_movingobjectid(NodeOrPlayer(Leave->MovingNodeGUID));
			Out->mutable_leaveevent()->set_areaobjectid(NodeOrPlayer(Leave->AreaNodeGUID));
		}
		else if (const auto* Applied = Cast<UVornicEventSceneStateApplied>(Event))
		{
			Out->mutable_scenestateappliedevent()->set_scenestateid(Key(Applied->SceneStateGUID));
		}
		else if (Cast<UVornicEventSceneStart>(Event))
		{
			Out->mutable_scenestart();
		}
		else if (const auto* Grip = Cast<UVornicEventGripPressed>(Event))
		{
			Out->mutable_grippressed()->set_controllerhand(ToUtf8(Grip->ControllerHand));
			Out->mutable_grippressed()->set_gripstate(Grip->GripState == EVornicGripState::eReleased ? "Released" : "Pressed");
		}
		else if (const auto* Ended = Cast<UVornicEventSequenceEnded>(Event))
		{
			Out->mutable_sequenceendedevent()->set_sequenceid(Key(Ended->SequenceGUID));
		}
		else if (const auto* Condition = Cast<UVornicEventVarConditionChanged>(Event))
		{
			Out->mutable_variablechangedevent()->set_condition(ToUtf8(Condition->Condition));
		}
		else if (const auto* GrabStart = Cast<UVornicEventGrabStart>(Event))
		{
			Out->mutable_grabstart()->set_objectid(Key(GrabStart->NodeGUID));
		}
		else if (const auto* GrabEnd = Cast<UVornicEventGrabEnd>(Event))
		{
			Out->mutable_grabend()->set_objectid(Key(GrabEnd->NodeGUID));
		}
		else if (const auto* Post = Cast<UVornicEventPostQuestion>(Event))
		{
			Out->mutable_postquestion()->set_quiznodeid(Key(Post->QuizNodeGUID));
			Out->mutable_postquestion()->set_questionid(ToUtf8(Post->QuestionID));
		}
		else if (const auto* Pre = Cast<UVornicEventPreQuestion>(Event))
		{
			Out->mutable_prequestion()->set_quiznodeid(Key(Pre->QuizNodeGUID));
			Out->mutable_prequestion()->set_questionid(ToUtf8(Pre->QuestionID));
		}
		else if (const auto* Submitted = Cast<UVornicEventQuizSubmitted>(Event))
		{
			Out->mutable_quizsubmitted()->set_quiznodeid(Key(Submitted->QuizNodeGUID));
		}
		else if (const auto* Triggered = Cast<UVornicEventNodeTriggered>(Event))
		{
			Out->mutable_nodetriggered()->set_objectid(Key(Triggered->NodeGUID));
		}
		else if (const auto* Executed = Cast<UVornicEventResponseExecuted>(Event))
		{
			Out->mutable_responseexecuted()->set_responseguid(Key(Executed->ResponseGUID));
		}
		else if (const auto* HandNode = Cast<UVornicEventHandEnteredObject>(Event))
		{
			if (HandNode->bIsLeave)
			{
				Out->mutable_handleavenode()->set_movinghandflag(HandMask(HandNode->HandMask));
				Out->mutable_handleavenode()->set_areaobjectid(Key(HandNode->AreaNodeGUID));
			}
			else
			{
				Out->mutable_handenternode()->set_movinghandflag(HandMask(HandNode->HandMask));
				Out->mutable_handenternode()->set_areaobjectid(Key(HandNode->AreaNodeGUID));
			}
		}
		else if (const auto* HandHand = Cast<UVornicEventHandEnteredHand>(Event))
		{
			if (HandHand->bIsLeave)
			{
				Out->mutable_handleavehand()->set_movinghandflag(HandMask(HandHand->MovingHandMask));
				Out->mutable_handleavehand()->set_areahandflag(HandMask(HandHand->AreaHandMask));
			}
			else
			{
				Out->mutable_handenterhand()->set_movinghandflag(HandMask(HandHand->MovingHandMask));
				Out->mutable_handenterhand()->set_areahandflag(HandMask(HandHand->AreaHandMask));
			}
		}
		else if (const auto* Voice = Cast<UVornicEventVoiceCommand>(Event))
		{
			Out->mutable_voicecommand()->set_commandid(Key(Voice->CommandGUID));
		}
		else if (const auto* AnyVoice = Cast<UVornicEventOnAnyVoice>(Event))
		{
			Out->mutable_onsound()->set_commandvariableuuid(Key(AnyVoice->VariableGUID));
		}
		else
		{
			return nullptr;
		}
		return Out.release();
	}
} // namespace

VornicProtoBuf::VREventResponseData* VornicProtobufWriter::processResponse(UVornicResponse* Response)
{
	if (!IsValid(Response))
	{
		return nullptr;
	}
	auto Out = std::make_unique<VornicProtoBuf::VREventResponseData>();
	if (const auto* Apply = Cast<UVornicResponseApplySceneState>(Response))
	{
		Out->mutable_applyscenestate()->set_scenestateid(Key(Apply->SceneStateGUID));
	}
	else if (const auto* Change = Cast<UVornicResponseChangeAction>(Response))
	{
		VornicProtoBuf::VREventResponseChangeActionData& Data = *Out->mutable_changeaction();
		Data.set_scenenodeid(Key(Change->NodeGUID));
		if (VornicProtoBuf::Action* Action = processAction(Change->GetAction()))
		{
			Data.set_allocated_action(Action);
		}
	}
	else if (const auto* Variable = Cast<UVornicResponseChangeVariable>(Response))
	{
		Out->mutable_changevariable()->set_variableuuid(Key(Variable->VariableGUID));
		Out->mutable_changevariable()->set_value(ToUtf8(Variable->Value));
	}
	else if (const auto* Play = Cast<UVornicResponsePlaySequence>(Response))
	{
		Out->mutable_playsequence()->set_sequenceid(Key(Play->SequenceGUID));
		Out->mutable_playsequence()->set_loop(Play->bLoop);
	}
	else if (const auto* Sound = Cast<UVornicResponsePlaySound>(Response))
	{
		Out->mutable_playsound()->set_filepath(ToUtf8(GetRenamedFile(Sound->FileName)));
		Out->mutable_playsound()->set_loop(Sound->bLoop);
	}
	else if (const auto* Grab = Cast<UVornicResponseChangeGrabState>(Response))
	{
		Out->mutable_changegrabablestate()->set_scenenodeid(Key(Grab->NodeGUID));
		Out->mutable_changegrabablestate()->set_statetoapply(Grab->bGrabbable);
	}
	else if (const auto* System = Cast<UVornicResponseChangeSystemState>(Response))
	{
		Out->mutable_changesystemstate()->set_systemid(Key(System->SystemGUID));
		Out->mutable_changesystemstate()->set_newstate(System->bEnable);
	}
	else if (const auto* Glow = Cast<UVornicResponseGlowObject>(Response))
	{
		Out->mutable_glowobject()->set_nodeid(Key(Glow->NodeGUID));
		Out->mutable_glowobject()->set_duration(Glow->Duration);
	}
	else if (const auto* Point = Cast<UVornicResponsePointToObject>(Response))
	{
		Out->mutable_pointtoobject()->set_nodeid(Key(Point->NodeGUID));
		Out->mutable_pointtoobject()->set_duration(Point->Duration);
	}
	else if (Cast<UVornicResponseRemPointToObject>(Response))
	{
		Out->mutable_rempointtoobject();
	}
	else if (const auto* Box = Cast<UVornicResponseMessageBox>(Response))
	{
		Out->mutable_msgbox()->set_nodeid(Key(Box->NodeGUID));
		Out->mutable_msgbox()->set_title(ToUtf8(Box->Title));
		Out->mutable_msgbox()->set_body(ToUtf8(Box->Body));
	}
	else if (const auto* Stop = Cast<UVornicResponseStopSequence>(Response))
	{
		Out->mutable_stopsequence()->set_sequenceid(Key(Stop->SequenceID));
	}
	else if (const auto* Unglow = Cast<UVornicResponseUnglowObject>(Response))
	{
		Out->mutable_unglowobject()->set_nodeid(Key(Unglow->NodeGUID));
	}
	else if (const auto* Video = Cast<UVornicResponseVideo>(Response))
	{
		Out->mutable_videoresponse()->set_materialguid(Key(Video->VideoMaterialGUID));
		Out->mutable_videoresponse()->set_time(Video->Time);
		Out->mutable_videoresponse()->set_type(MediaAction(Video->ActionType));
	}
	else if (const auto* SoundNode = Cast<UVornicResponseSound>(Response))
	{
		Out->mutable_soundresponse()->set_soundnodeid(Key(SoundNode->SoundNodeGUID));
		Out->mutable_soundresponse()->set_time(SoundNode->Time);
		Out->mutable_soundresponse()->set_type(MediaAction(SoundNode->ActionType));
	}
	else if (const auto* Teleport = Cast<UVornicResponseTeleportToCamera>(Response))
	{
		Out->mutable_teleport()->set_nodeid(Key(Teleport->CameraGUID));
	}
	else if (const auto* Fall = Cast<UVornicResponseFallDown>(Response))
	{
		Out->mutable_falldown()->set_nodeid(Key(Fall->NodeGUID));
	}
	else if (const auto* Position = Cast<UVornicResponseSetPosition>(Response))
	{
		VornicProtoBuf::VREventResponseSetPositionData& Data = *Out->mutable_setposition();
		Data.set_nodeid(Key(Position->NodeGUID));
		Data.set_xvariableuuid(Key(Position->XVariableGUID));
		Data.set_yvariableuuid(Key(Position->YVariableGUID));
		Data.set_zvariableuuid(Key(Position->ZVariableGUID));
		Data.set_direction(Position->Direction == 1 ? VornicProtoBuf::GET : VornicProtoBuf::SET);
	}
	else if (const auto* Orientation = Cast<UVornicResponseResetOrientation>(Response))
	{
		Out->mutable_resetorientation()->set_nodeid(Key(Orientation->NodeGUID));
		Out->mutable_resetorientation()->set_type(Orientation->OrientationType == EOrientationType::eUP ? VornicProtoBuf::UP : VornicProtoBuf::ALL);
	}
	else if (const auto* Show = Cast<UVornicResponseShowHide>(Response))
	{
		Out->mutable_showhide()->set_nodeid(Key(Show->NodeGUID));
		Out->mutable_showhide()->set_isshow(Show->bShow);
	}
	else if (const auto* Delay = Cast<UVornicResponseDelay>(Response))
	{
		Out->mutable_delay()->set_duration(Delay->Duration);
	}
	else if (const auto* Attribute = Cast<UVornicResponseAccessAttributeValue>(Response))
	{
		VornicProtoBuf::VREventResponseAccessAttributeValueData& Data = *Out->mutable_accessattributevalue();
		Data.set_operation(Attribute->Operation == 0 ? VornicProtoBuf::VREventResponseAccessAttributeValueData::GET
													 : VornicProtoBuf::VREventResponseAccessAttributeValueData::SET);
		Data.set_nodeid(Key(Attribute->NodeGUID));
		Data.set_attributename(ToUtf8(Attribute->AttributeName));
		Data.set_variableuuid(Key(Attribute->VariableGUID));
	}
	else if (const auto* Check = Cast<UVornicResponseCheckExpression>(Response))
	{
		Out->mutable_checkexpression()->set_expression(ToUtf8(Check->Expression));
	}
	else if (const auto* Equip = Cast<UVornicResponseChangeEquipmentStt>(Response))
	{
		Out->mutable_changeequipmentstate()->set_scenenodeid(Key(Equip->NodeGUID));
		Out->mutable_changeequipmentstate()->set_equiptoapply(Equip->bEquip);
	}
	else if (const auto* Quiz = Cast<UVornicResponseQuiz>(Response))
	{
		Out->mutable_quizresponse()->set_quiznodeid(Key(Quiz->QuizNodeGUID));
	}
	else if (const auto* Follow = Cast<UVornicResponseChangeGrabbableSequence>(Response))
	{
		Out->mutable_changegrabbablesequence()->set_nodeid(Key(Follow->NodeGUID));
		Out->mutable_changegrabbablesequence()->set_sequenceid(Key(Follow->SequenceGUID));
	}
	else if (const auto* Parent = Cast<UVornicResponseSetParent>(Response))
	{
		Out->mutable_setparent()->set_nodeid(Key(Parent->NodeGUID));
		Out->mutable_setparent()->set_parentid(Key(Parent->ParentGUID));
	}
	else if (const auto* Reset = Cast<UVornicResponseResetParent>(Response))
	{
		Out->mutable_resetparent()->set_nodeid(Key(Reset->NodeGUID));
	}
	else if (const auto* Physics = Cast<UVornicResponseEnablePhysics>(Response))
	{
		Out->mutable_enabledisablephysics()->set_nodeid(Key(Physics->NodeGUID));
		Out->mutable_enabledisablephysics()->set_isenable(Physics->bEnable);
	}
	else if (const auto* Vibrate = Cast<UVornicResponseVibrateController>(Response))
	{
		VornicProtoBuf::VREventResponseVibrateController& Data = *Out->mutable_vibratecontroller();
		Data.set_isvibrate(Vibrate->bVibrate);
		Data.set_controllerhand(HandWord(Vibrate->Hand));
		Data.set_strength(VibrationWord(Vibrate->Strength, 0.75f));
		Data.set_frequency(VibrationWord(Vibrate->Frequency, 0.5f));
		Data.set_duration(double(Vibrate->Duration));
	}
	else
	{
		// Script and report responses have no record in the document.
		return nullptr;
	}
	return Out.release();
}

VornicProtoBuf::VREventResponseSystem* VornicProtobufWriter::processEventResponseSystem(UVornicEventResponseSystem* System)
{
	if (!IsValid(System))
	{
		return nullptr;
	}
	auto* Out = new VornicProtoBuf::VREventResponseSystem();
	Out->set_groupid(Key(System->GroupGuid));
	Out->set_name(ToUtf8(System->Name));
	Out->set_systemid(Key(System->SystemGuid));
	Out->set_enabledstate(System->bEnabled);
	if (VornicProtoBuf::VREventData* Event = EventRecord(System->SystemEvent))
	{
		Out->set_allocated_eventdata(Event);
	}
	for (UVornicResponse* Response : System->SystemResponses)
	{
		if (VornicProtoBuf::VREventResponseData* Record = processResponse(Response))
		{
			Record->set_guid(Key(Response->ResponseGUID));
			Out->mutable_responsesdata()->AddAllocated(Record);
		}
	}
	return Out;
}
