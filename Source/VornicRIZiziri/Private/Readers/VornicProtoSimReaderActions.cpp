// Node actions: an Action message read into the action record of its kind.
#include "Readers/VornicProtoSimReader.h"
#include "Readers/VornicReaderConvert.h"
#include "Readers/VornicReaderPackage.h"

#include "Actions.pb.h"

#include <cmath>

using namespace VornicReaderConvert;

FVornicLoadedActionPtr FVornicProtoSimReader::ProcessAction(const VornicProtoBuf::Action& Action, bool bResponseAction)
{
	using VornicProtoBuf::BasicAction;
	if (!Action.has_basicaction())
	{
		return nullptr;
	}
	const BasicAction& Basic = Action.basicaction();
	FVornicLoadedActionPtr Record;
	switch (Basic.subtype_case())
	{
	case BasicAction::kUrl:
		Record = ProcessURLAction(Basic.url());
		break;
	case BasicAction::kMessagebox:
		Record = ProcessMessageBoxAction(Basic.messagebox());
		break;
	case BasicAction::kScenestate:
		Record = ProcessSceneStateAction(Basic.scenestate());
		break;
	case BasicAction::kMulti:
		Record = ProcessMultiAction(Basic.multi(), bResponseAction);
		break;
	case BasicAction::kSequence:
		Record = ProcessPlaySequenceAction(Basic.sequence());
		break;
	case BasicAction::kSound:
		Record = ProcessSoundAction(Basic.sound());
		break;
	case BasicAction::kPlay:
		Record = ProcessPlayAnimationAction(Basic.play());
		break;
	case BasicAction::kStop:
		Record = PackageManager->CreateVornicActionData<FVornicLoadedStopAnimAction>();
		break;
	case BasicAction::kVideo:
		Record = ProcessVideoAction(Basic.video());
		break;
	case BasicAction::kLoadScene:
		Record = ProcessLoadSceneAction(Basic.loadscene());
		break;
	case BasicAction::kImportModel:
		Record = ProcessImportModelAction(Basic.importmodel());
		break;
	default:
		return nullptr;
	}
	Record->bResponseAction = bResponseAction;
	return Record;
}

FVornicLoadedActionPtr FVornicProtoSimReader::ProcessMultiAction(const VornicProtoBuf::BasicActionMultiAction& Multi, bool bResponseAction)
{
	TSharedPtr<FVornicLoadedMultiAction> Record = PackageManager->CreateVornicActionData<FVornicLoadedMultiAction>();
	Record->TriggerMode = uint8(int32(Multi.triggermode()) & 0xff);
	Record->CurrentIndex = Multi.currentindex();
	for (const VornicProtoBuf::Action& Element : Multi.actions())
	{
		FVornicLoadedActionPtr Sub = ProcessAction(Element, false);
		if (!Sub)
		{
			continue;
		}
		Sub->Channel = TriggerChannel::Channel_Null;
		Sub->bResponseAction = bResponseAction;
		PackageManager->FinishLoad(Sub);
		Record->SubActions.Add(Sub);
	}
	return Record;
}

FVornicLoadedActionPtr FVornicProtoSimReader::ProcessSceneStateAction(const VornicProtoBuf::BasicActionSceneState& Source)
{
	TSharedPtr<FVornicLoadedSceneStateAction> Record = PackageManager->CreateVornicActionData<FVornicLoadedSceneStateAction>();
	Record->bByIndex = Source.byindex();
	Record->Index = int32(Source.index() + 1u);
	Record->SceneStateName = Text(Source.name());
	PackageManager->RemapUniName(Record->SceneStateName);
	const FString Guid = Text(Source.guid());
	Record->SceneStateGUID = Guid.Equals(TEXT("00000000-0000-0000-0000-000000000000"), ESearchCase::IgnoreCase)
		? FVornicGUID::InvalidGUID
		: PackageManager->CreateGuid(Guid);
	return Record;
}

FVornicLoadedActionPtr FVornicProtoSimReader::ProcessMessageBoxAction(const VornicProtoBuf::BasicActionMessageBox& Source)
{
	TSharedPtr<FVornicLoadedMsgBoxAction> Record = PackageManager->CreateVornicActionData<FVornicLoadedMsgBoxAction>();
	Record->Text = Text(Source.text());
	Record->Title = Text(Source.title());
	return Record;
}

FVornicLoadedActionPtr FVornicProtoSimReader::ProcessURLAction(const VornicProtoBuf::BasicActionURL& Source)
{
	TSharedPtr<FVornicLoadedURLAction> Record = PackageManager->CreateVornicActionData<FVornicLoadedURLAction>();
	Record->URL = Text(Source.url());
	return Record;
}

FVornicLoadedActionPtr FVornicProtoSimReader::ProcessSoundAction(const VornicProtoBuf::BasicActionSound& Source)
{
	TSharedPtr<FVornicLoadedSoundAction> Record = PackageManager->CreateVornicActionData<FVornicLoadedSoundAction>();
	// The sound file lies in the document's folder; a name leaving it plays nothing.
	FVornicReaderPackageManager::ResolveInside(FileDirectory, Text(Source.filename()), Record->FileName);
	Record->bLoop = Source.loop();
	Record->bStartActive = Source.startactive();
	return Record;
}

FVornicLoadedActionPtr FVornicProtoSimReader::ProcessVideoAction(const VornicProtoBuf::BasicActionVideo& Source)
{
	TSharedPtr<FVornicLoadedVideoAction> Record = PackageManager->CreateVornicActionData<FVornicLoadedVideoAction>();
	const double Time = Source.time();
	Record->Time = std::isfinite(Time) ? int32(FMath::Clamp(Time, double(MIN_int32), double(MAX_int32))) : 0;
	Record->MaterialGUID = PackageManager->CreateGuid(Text(Source.materialguid()));
	const int32 Type = int32(Source.type());
	Record->VideoType = Type >= 0 && Type <= 5 ? uint8(Type) : 0;
	return Record;
}

FVornicLoadedActionPtr FVornicProtoSimReader::ProcessPlaySequenceAction(const VornicProtoBuf::BasicActionPlaySequence& Source)
{
	TSharedPtr<FVornicLoadedPlaySeqAction> Record = PackageManager->CreateVornicActionData<FVornicLoadedPlaySeqAction>();
	const FString Name = Text(Source.name());
	const FString Guid = Text(Source.sequenceguid());
	Record->SequenceGUID = PackageManager->CreateGuid(Guid);
	if (!Name.IsEmpty())
	{
		Record->SequenceName = Name;
		PackageManager->RemapUniName(Record->SequenceName);
	}
	else
	{
		Record->SequenceName = Guid;
	}
	Record->bLoop = Source.loop();
	Record->bStartActive = Source.startactive();
	return Record;
}

FVornicLoadedActionPtr FVornicProtoSimReader::ProcessPlayAnimationAction(const VornicProtoBuf::BasicActionPlayAnimation& Source)
{
	TSharedPtr<FVornicLoadedPlayAnimAction> Record = PackageManager->CreateVornicActionData<FVornicLoadedPlayAnimAction>();
	Record->StartFrame = Source.startframe();
	Record->EndFrame = Source.endframe();
	Record->bFullAnimation = Source.fullanimation();
	return Record;
}

FVornicLoadedActionPtr FVornicProtoSimReader::ProcessLoadSceneAction(const VornicProtoBuf::BasicActionLoadScene& Source)
{
	TSharedPtr<FVornicLoadedLoadSceneAction> Record = PackageManager->CreateVornicActionData<FVornicLoadedLoadSceneAction>();
	Record->URL = Text(Source.url());
	return Record;
}

FVornicLoadedActionPtr FVornicProtoSimReader::ProcessImportModelAction(const VornicProtoBuf::BasicActionImportModel& Source)
{
	TSharedPtr<FVornicLoadedImportAction> Record = PackageManager->CreateVornicActionData<FVornicLoadedImportAction>();
	Record->URL = Text(Source.url());
	return Record;
}
