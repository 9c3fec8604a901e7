// The VR section in its fixed order: disassembly, docking, variables and groups, watched variables, the
// legacy event-response systems, event diagrams, catalogs, notes, drawings, grass, voice commands,
// written languages, AI agents and socket snapping.
#include "Data/VornicData.h"
#include "Misc/CappedFile.h"
#include "Misc/LimitSetting.h"
#include "Misc/Paths.h"
#include "Readers/VornicProtoSimReader.h"
#include "Readers/VornicReaderConvert.h"
#include "Readers/VornicReaderPackage.h"

#include "VRData.pb.h"

#include <pugixml.hpp>

#include <cmath>

using namespace VornicReaderConvert;

// Turns the VR part of a parsed document into loaded records that the package manager creates, and
// hands them over through FinishLoad. ProcessVRData drives the work: it walks the section's lists
// in a fixed order, fills simple records itself and calls a Process method for the larger ones.
// The note, drawing, grass, voice command, language and agent methods return a filled record that
// the driver still has to finish, whereas ProcessEventResponseSystem finishes its own because it
// may drop a system halfway. All of them share PackageManager, and several depend on Version,
// which selects how older documents are read, or on the document and resource folders. The local
// helpers deal with translation files and with turning stored codes and old conditions into the
// text the records carry.
DEFINE_LOG_CATEGORY_STATIC(LogVornicReaderVRData, Log, All);

namespace
{
// Translation files larger than this are not read.
const TLimitSetting<int64> MaxTranslationFileBytes(TEXT("VornicDocuments"), TEXT("MaxTranslationFileBytes"), 64ll * 1024 * 1024, 1);

// Joins a folder and a name with one "/" (none when the folder ends with a separator or the name
// starts with "/").
FString JoinPath(const FString& Folder, const FString& Name)
{
	// One separator on either side is enough: "Docs/" with "en" and "Docs" with "en" both give
	// "Docs/en".
	if (Folder.EndsWith(TEXT("/")) || Folder.EndsWith(TEXT("\\")) || Name.StartsWith(TEXT("/")))
	{
		return Folder + Name;
	}
	return Folder + TEXT("/") + Name;
}

// A locale tag is a plain name: letters, digits, "_" and "-" only.
bool IsPlainLocaleTag(const FString& Tag)
{
	// An empty tag would leave a file name made of the extension alone, so it is refused before
	// the character loop, which would let it through.
	if (Tag.IsEmpty())
	{
		return false;
	}
	for (const TCHAR Char : Tag)
	{
		// FChar::IsAlnum works on wide characters and can accept letters outside ASCII, so the
		// 0x7f bound is needed as well. "en-US" passes, while "../en" fails at its first dot,
		// which keeps separators and parent folders out of the path built from the tag.
		if (!FChar::IsAlnum(Char) || Char > 0x7f)
		{
			if (Char != TEXT('_') && Char != TEXT('-'))
			{
				return false;
			}
		}
	}
	return true;
}

// Compares element names without regard to case, so "TS" and "ts" both match. An empty node has an
// empty name and matches none of the names used here.
bool NameIs(const pugi::xml_node& Node, const char* Name)
{
	return FString(Node.name()).Equals(FString(Name), ESearchCase::IgnoreCase);
}

// Returns the first child element with this name, or an empty node, which tests as false. Callers
// rely on that test to tell a missing element from one with no text.
pugi::xml_node FirstChild(const pugi::xml_node& Node, const char* Name)
{
	for (pugi::xml_node Child = Node.first_child(); Child; Child = Child.next_sibling())
	{
		// Text and comments are nodes too, so the type is checked before the name.
		if (Child.type() == pugi::node_element && NameIs(Child, Name))
		{
			return Child;
		}
	}
	return pugi::xml_node();
}

// Reads a TS translation file into the map; false when it is missing or not XML. Entities other than
// the five of XML are never expanded, and nothing is fetched.
bool ReadTranslations(const FString& Path, TMap<FString, FString>& OutTranslations)
{
	TArray<uint8> Bytes;
	// A file over the limit, an unreadable one and an empty one all end here, before any XML work.
	// The map is still untouched, so the caller can try another folder with the same map.
	if (FCappedFile::LoadBytes(Path, MaxTranslationFileBytes.Get(), Bytes) != ECappedFileRead::Read || Bytes.IsEmpty())
	{
		return false;
	}
	pugi::xml_document Document;
	// The doctype flag is cleared explicitly, so a document type declaration never becomes a node
	// in the tree whatever the default options hold.
	const unsigned int Options = pugi::parse_default & ~pugi::parse_doctype;
	if (!Document.load_buffer(Bytes.GetData(), size_t(Bytes.Num()), Options, pugi::encoding_utf8))
	{
		return false;
	}
	const pugi::xml_node Root = Document.document_element();
	if (!Root || !NameIs(Root, "TS"))
	{
		// Well-formed XML with another root counts as read but adds nothing. Since the result is
		// true, ProcessWrittenLanguage does not go on to its second folder in this case.
		return true;
	}
	for (pugi::xml_node Context = Root.first_child(); Context; Context = Context.next_sibling())
	{
		if (Context.type() != pugi::node_element || !NameIs(Context, "context"))
		{
			continue;
		}
		for (pugi::xml_node Message = Context.first_child(); Message; Message = Message.next_sibling())
		{
			if (Message.type() != pugi::node_element || !NameIs(Message, "message"))
			{
				continue;
			}
			const pugi::xml_node Source = FirstChild(Message, "source");
			// The source text is the map key, so a message without a source element has nothing to
			// be stored under and is skipped.
			if (!Source)
			{
				continue;
			}
			const pugi::xml_node Translation = FirstChild(Message, "translation");
			const FString Key(Source.child_value());
			// Contexts are not kept apart: when two messages share a source text, the later one in
			// the file wins. FString map keys ignore case, and removing the old entry first lets
			// the new one bring its own spelling.
			OutTranslations.Remove(Key);
			// A message without a translation element is still stored, with an empty string, so a
			// lookup finds the key but no text.
			OutTranslations.Add(Key, Translation ? FString(Translation.child_value()) : FString());
		}
	}
	return true;
}

// Gives the action name stored for video and sound responses. The argument is a plain integer so
// that a number outside the enum also lands in the default and becomes "Toggle".
const TCHAR* MediaText(int32 Type)
{
	switch (Type)
	{
	case VornicProtoBuf::PLAY:
		return TEXT("Play");
	case VornicProtoBuf::PAUSE:
		return TEXT("Pause");
	case VornicProtoBuf::SEEK:
		return TEXT("Seek");
	case VornicProtoBuf::PLAY_DURATION:
		return TEXT("Play Duration");
	default:
		return TEXT("Toggle");
	}
}

// The enum number is used directly as the index, so the order of the table must follow the
// numbering of the event types: 2 gives "USED" and 11 gives "INTERACTED".
const TCHAR* VerbText(int32 Verb)
{
	static const TCHAR* const Verbs[] = {TEXT("ATTACHED"), TEXT("REMOVED"), TEXT("USED"), TEXT("LAUNCHED"), TEXT("STARTED"), TEXT("INITIALIZED"),
		TEXT("COMPLETED"), TEXT("EXITED"), TEXT("FAILED"), TEXT("PASSED"), TEXT("SCORED"), TEXT("INTERACTED")};
	// The bound 12 is the length of the table and has to change with it. A number outside it, such
	// as -1 or 12, reads nothing from the table and becomes "COMPLETED".
	return Verb >= 0 && Verb < 12 ? Verbs[Verb] : TEXT("COMPLETED");
}

// "High" and "Medium" exactly; anything else is low.
double VibrationLevel(const std::string& Text, double High, double Medium, double Low)
{
	// The comparison respects case, so "high" gives the low value. The caller supplies the three
	// levels because strength and frequency use different scales.
	return Text == "High" ? High : (Text == "Medium" ? Medium : Low);
}

// Old conditions used C-style operators and double quotes.
FString RewriteOldCondition(const FString& Condition)
{
	// For example, !(x) && y != "z" comes out as not(x) & y != 'z'.
	FString Out = Condition.Replace(TEXT("\""), TEXT("'"), ESearchCase::CaseSensitive);
	Out = Out.Replace(TEXT("&&"), TEXT("&"), ESearchCase::CaseSensitive);
	Out = Out.Replace(TEXT("||"), TEXT("|"), ESearchCase::CaseSensitive);
	// A "!" becomes "not", except in "!=", which stays.
	FString Result;
	for (int32 Index = 0; Index < Out.Len(); ++Index)
	{
		// The length test comes before the look at the next character, so a "!" at the very end is
		// not read past and also becomes "not".
		if (Out[Index] == TEXT('!') && !(Index + 1 < Out.Len() && Out[Index + 1] == TEXT('=')))
		{
			Result += TEXT("not");
		}
		else
		{
			Result.AppendChar(Out[Index]);
		}
	}
	return Result;
}
} // namespace

// Runs the whole section once, and PackageManager must be set before the call. Most lists follow
// one pattern: create a record, fill it, then pass it to FinishLoad, so nothing may be written to
// a record after that call. Empty lists add no records, but the variables record is made
// regardless, as are the snap settings in newer documents.
void FVornicProtoSimReader::ProcessVRData(const VornicProtoBuf::VRSection& Section)
{
	FVornicReaderPackageManager& Manager = *PackageManager;
	SendProgressStep(FProtoSimReaderProgress::LoadingEvents);
	for (const VornicProtoBuf::DisassemblyProcess& Process : Section.processes())
	{
		// The process itself carries no id here, so the record starts from the invalid GUID and
		// identity lies in its steps.
		TSharedPtr<FVornicLoadedDisassembly> Record = Manager.CreateActorData<FVornicLoadedDisassembly>(FVornicGUID::InvalidGUID);
		for (const VornicProtoBuf::DisassemblyStep& Step : Process.stepsinthisprocess())
		{
			// The reference points into the Steps array and holds until the next element is added,
			// so it is taken afresh in each pass.
			FVornicLoadedDisassemblyStep& Loaded = Record->Steps.AddDefaulted_GetRef();
			Loaded.StepGUID = Manager.CreateGuid(Text(Step.guid()));
			Loaded.SceneNodeGUID = Manager.CreateGuid(Text(Step.scenenodeguid()));
			// Steps are linked by the id of the one before, and all three ids go through the same
			// CreateGuid call, so links between steps still match after conversion.
			Loaded.PreviousStepGUID = Manager.CreateGuid(Text(Step.previosstepguid()));
		}
		Manager.FinishLoad(Record);
	}
	for (const VornicProtoBuf::DockingInfo& Docking : Section.dockinginformation())
	{
		TSharedPtr<FVornicLoadedDocking> Record = Manager.CreateObjectData<FVornicLoadedDocking>(FVornicGUID::InvalidGUID);
		const FVornicGUID Dock = Manager.CreateGuid(Text(Docking.dockguid()));
		Record->TargetGUID = Manager.CreateGuid(Text(Docking.targetguid()));
		Record->RelativeMatrix = Matrix(Docking.relativematrix());
		// The docked side is kept as the node data mapped to its GUID, while the target side is
		// kept as a plain GUID.
		Record->DockedData = Manager.MapEntity<FVornicLoadedNodeData>(Dock);
		Manager.FinishLoad(Record);
	}
	{
		// All variables and groups of the section go into this single record. It is finished even
		// when both lists are empty, and before the watched variables and event systems are read.
		TSharedPtr<FVornicLoadedVREventData> Record = Manager.CreateObjectData<FVornicLoadedVREventData>(FVornicGUID::InvalidGUID);
		for (const VornicProtoBuf::VREventsVariable& Variable : Section.eventsvariables())
		{
			TUniquePtr<FVornicLoadedVariable> Loaded = MakeUnique<FVornicLoadedVariable>();
			Loaded->Name = Text(Variable.name());
			Loaded->InitialValue = Text(Variable.initialvalue());
			// The enum is switched on as an integer, so a stored number this code has no case for
			// falls to the default and the variable becomes a string. DOUBLE is the one kind whose
			// name changes, to NUMBER.
			switch (int32(Variable.type()))
			{
			case VornicProtoBuf::VREventsVariable::BOOL:
				Loaded->Type = EVariableType::BOOL;
				Loaded->TypeName = TEXT("BOOL");
				break;
			case VornicProtoBuf::VREventsVariable::INTEGER:
				Loaded->Type = EVariableType::INTEGER;
				Loaded->TypeName = TEXT("INTEGER");
				break;
			case VornicProtoBuf::VREventsVariable::DOUBLE:
				Loaded->Type = EVariableType::NUMBER;
				Loaded->TypeName = TEXT("NUMBER");
				break;
			case VornicProtoBuf::VREventsVariable::TIME:
				Loaded->Type = EVariableType::TIME;
				Loaded->TypeName = TEXT("TIME");
				break;
			default:
				Loaded->Type = EVariableType::STRING;
				Loaded->TypeName = TEXT("STRING");
				break;
			}
			// Variables of a normal open, and global ones, are one variable for every package.
			const FString UUID = Text(Variable.uuid());
			// The name must already be set, because IsGlobalVar decides by it. On import, a
			// variable that is not global gets its id from CreateGuid like other imported items,
			// and in the other cases the id is tied to MainPackageID. In that branch an empty id
			// becomes the invalid GUID instead of an id made from empty text.
			Loaded->VariableGUID = !bIsImportOperation || FVornicReaderPackageManager::IsGlobalVar(Loaded->Name)
				? (UUID.IsEmpty() ? FVornicGUID::InvalidGUID : FVornicGUID(UVornicData::MainPackageID, UUID))
				: Manager.CreateGuid(UUID);
			// The variable is owned by a unique pointer and moved into the list, so Loaded is
			// empty afterwards and must not be used again.
			Record->Variables.Add(MoveTemp(Loaded));
		}
		for (const VornicProtoBuf::VREventResponseSystemGroup& Group : Section.eventresponsesystemgroups())
		{
			TUniquePtr<FEventResponseSystemGroup> Loaded = MakeUnique<FEventResponseSystemGroup>();
			// The template part is one choice of a protobuf oneof, so its query id is read only
			// when that choice is set. Name and group id apply to both kinds of group.
			if (Group.SubType_case() == VornicProtoBuf::VREventResponseSystemGroup::kTemplate)
			{
				Loaded->bIsTemplate = true;
				Loaded->QueryGUID = Manager.CreateGuid(Text(Group.template_().queryguid()));
			}
			Loaded->Name = Text(Group.name());
			Loaded->GroupGUID = Manager.CreateGuid(Text(Group.groupid()));
			Record->Groups.Add(MoveTemp(Loaded));
		}
		Manager.FinishLoad(Record);
	}
	for (const VornicProtoBuf::WatchVariableData& Watch : Section.watchvariables())
	{
		TSharedPtr<FVornicWatchVariableLoadedData> Record = Manager.CreateObjectData<FVornicWatchVariableLoadedData>(FVornicGUID::InvalidGUID);
		if (Watch.SubType_case() == VornicProtoBuf::WatchVariableData::kSequence)
		{
			Record->WatchKind = 0;
			Record->VariableGUID = Manager.CreateGuid(Text(Watch.variableuuid()));
			// The sequence id is kept as the stored text, unlike the variable id above it, which
			// goes through CreateGuid.
			Record->Params.Add(TEXT("SequenceGUID"), Text(Watch.sequence().sequenceid()));
		}
		Manager.FinishLoad(Record);
	}
	for (const VornicProtoBuf::VREventResponseSystem& System : Section.eventresponsesystems())
	{
		// No FinishLoad here: the method finishes its event, responses and system itself, or none
		// of them when the system is dropped.
		ProcessEventResponseSystem(System);
	}
	for (const VornicProtoBuf::VREventDiagram& Diagram : Section.eventdiagrams())
	{
		ProcessEventDiagram(Diagram);
	}
	for (const VornicProtoBuf::Catalog& Catalog : Section.catalogs())
	{
		// Catalogs get no record of their own; the address text is appended straight to the
		// package, duplicates included.
		Manager.Package->CatalogURLs.Add(Text(Catalog.url()));
	}
	for (const VornicProtoBuf::Note& Note : Section.notes())
	{
		Manager.FinishLoad(ProcessNote(Note));
	}
	for (const VornicProtoBuf::Stroke& Stroke : Section.drawings())
	{
		Manager.FinishLoad(ProcessDrawing(Stroke));
	}
	for (const VornicProtoBuf::GrassGenerator& Generator : Section.grassgenerators())
	{
		Manager.FinishLoad(ProcessGrass(Generator));
	}
	for (const VornicProtoBuf::VoiceCommand& Command : Section.voicecommands())
	{
		Manager.FinishLoad(ProcessVoiceCommand(Command));
	}
	for (const VornicProtoBuf::TranslationLanguage& Language : Section.translationlanguages())
	{
		Manager.FinishLoad(ProcessWrittenLanguage(Language));
	}
	for (const VornicProtoBuf::AIAgent& Agent : Section.aiagents())
	{
		Manager.FinishLoad(ProcessAI(Agent));
	}
	// Documents up to and including version 10331 get no snap record at all. In newer ones the
	// record is made even if the message is absent, since protobuf then hands back a default
	// instance rather than null.
	if (Version > 10331)
	{
		TSharedPtr<FVornicLoadedSnapSettings> Record = Manager.CreateObjectData<FVornicLoadedSnapSettings>(FVornicGUID::InvalidGUID);
		const VornicProtoBuf::SnappingSocketSettings& Snap = Section.snappingsocketsettings();
		Record->SearchDistance = Snap.searchdistance();
		Record->MaxAngle = Snap.maxangle();
		Record->ObstructionDistance = Snap.obstructiondistance();
		Manager.FinishLoad(Record);
	}
}

// Builds one system from its event and its list of responses. Everything is filled first and
// finished at the end, so the two early returns, for an unknown event and for no usable response,
// leave no half-loaded system behind.
void FVornicProtoSimReader::ProcessEventResponseSystem(const VornicProtoBuf::VREventResponseSystem& System)
{
	using VornicProtoBuf::VREventData;
	using VornicProtoBuf::VREventResponseData;
	FVornicReaderPackageManager& Manager = *PackageManager;
	TSharedPtr<FVornicEventResponseSystem> Record = Manager.CreateObjectData<FVornicEventResponseSystem>(FVornicGUID::InvalidGUID);
	TSharedPtr<FVornicLoadedEvent> Event = Manager.CreateObjectData<FVornicLoadedEvent>(FVornicGUID::InvalidGUID);
	// Systems in documents before version 10000 are given fresh ids and are switched on, and the
	// stored ids and enabled state are not looked at. From 10000 on, the stored values are used.
	if (Version < 10000)
	{
		Record->GroupGUID = Manager.GenGuid();
		Record->SystemGUID = Manager.GenGuid();
		Record->bEnabled = true;
	}
	else
	{
		Record->GroupGUID = Manager.CreateGuid(Text(System.groupid()));
		Record->SystemGUID = Manager.CreateGuid(Text(System.systemid()));
		Record->bEnabled = System.enabledstate();
	}
	Record->Name = Text(System.name());

	const VREventData& E = System.eventdata();
	// A reference, so the cases below write directly into the event's own map. The ids in it stay
	// text as stored and are not passed through CreateGuid.
	TMap<FString, FString>& P = Event->Params;
	// The kind survives in the record only as EventType and the parameter names, so these numbers
	// and spellings must stay in step with whatever reads them. Each case has its own number from
	// 0 to 19, and a new kind needs an unused one.
	switch (E.SubType_case())
	{
	case VREventData::kEnterEvent:
		Event->EventType = 0;
		P.Add(TEXT("AreaNodeID"), Text(E.enterevent().areaobjectid()));
		P.Add(TEXT("MovingNodeID"), Text(E.enterevent().movingobjectid()));
		break;
	case VREventData::kLeaveEvent:
		Event->EventType = 1;
		P.Add(TEXT("AreaNodeID"), Text(E.leaveevent().areaobjectid()));
		P.Add(TEXT("MovingNodeID"), Text(E.leaveevent().movingobjectid()));
		break;
	case VREventData::kSceneStart:
		Event->EventType = 2;
		break;
	case VREventData::kSceneStateAppliedEvent:
		Event->EventType = 3;
		P.Add(TEXT("SceneStateID"), Text(E.scenestateappliedevent().scenestateid()));
		break;
	case VREventData::kSequenceEndedEvent:
		Event->EventType = 4;
		P.Add(TEXT("SequenceID"), Text(E.sequenceendedevent().sequenceid()));
		break;
	case VREventData::kVariableChangedEvent:
	{
		Event->EventType = 5;
		const FString Condition = Text(E.variablechangedevent().condition());
		// Versions up to 10208 hold the condition in the old syntax, so it is rewritten here;
		// later conditions are stored as they stand. Rewriting those as well would change text
		// already in the newer form.
		P.Add(TEXT("Condition"), Version <= 10208 ? RewriteOldCondition(Condition) : Condition);
		break;
	}
	case VREventData::kGrabStart:
		Event->EventType = 6;
		P.Add(TEXT("NodeID"), Text(E.grabstart().objectid()));
		break;
	case VREventData::kGrabEnd:
		Event->EventType = 7;
		P.Add(TEXT("NodeID"), Text(E.grabend().objectid()));
		break;
	case VREventData::kNodeTriggered:
		Event->EventType = 8;
		P.Add(TEXT("NodeID"), Text(E.nodetriggered().objectid()));
		break;
	case VREventData::kResponseExecuted:
		Event->EventType = 9;
		P.Add(TEXT("ResponseGUID"), Text(E.responseexecuted().responseguid()));
		break;
	case VREventData::kPreQuestion:
		Event->EventType = 10;
		P.Add(TEXT("QuizNodeID"), Text(E.prequestion().quiznodeid()));
		P.Add(TEXT("questionID"), Text(E.prequestion().questionid()));
		break;
	case VREventData::kPostQuestion:
		Event->EventType = 11;
		P.Add(TEXT("QuizNodeID"), Text(E.postquestion().quiznodeid()));
		P.Add(TEXT("questionID"), Text(E.postquestion().questionid()));
		break;
	case VREventData::kQuizSubmitted:
		Event->EventType = 12;
		P.Add(TEXT("QuizNodeID"), Text(E.quizsubmitted().quiznodeid()));
		break;
	case VREventData::kGripPressed:
		Event->EventType = 13;
		// Before version 10319 the event keeps its type but gets neither parameter, so a reader of
		// the map must cope with both being absent.
		if (Version >= 10319)
		{
			P.Add(TEXT("HandController"), Text(E.grippressed().controllerhand()));
			P.Add(TEXT("GripState"), Text(E.grippressed().gripstate()));
		}
		break;
	case VREventData::kHandEnterNode:
		Event->EventType = 14;
		P.Add(TEXT("AreaNodeID"), Text(E.handenternode().areaobjectid()));
		P.Add(TEXT("HandFlag"), Text(E.handenternode().movinghandflag()));
		break;
	case VREventData::kHandLeaveNode:
		Event->EventType = 15;
		P.Add(TEXT("AreaNodeID"), Text(E.handleavenode().areaobjectid()));
		P.Add(TEXT("HandFlag"), Text(E.handleavenode().movinghandflag()));
		break;
	case VREventData::kHandEnterHand:
		Event->EventType = 16;
		P.Add(TEXT("MovingFlag"), Text(E.handenterhand().movinghandflag()));
		P.Add(TEXT("AreaFlag"), Text(E.handenterhand().areahandflag()));
		break;
	case VREventData::kHandLeaveHand:
		Event->EventType = 17;
		P.Add(TEXT("MovingFlag"), Text(E.handleavehand().movinghandflag()));
		P.Add(TEXT("AreaFlag"), Text(E.handleavehand().areahandflag()));
		break;
	case VREventData::kVoiceCommand:
		Event->EventType = 18;
		P.Add(TEXT("CommandID"), Text(E.voicecommand().commandid()));
		break;
	case VREventData::kOnSound:
		Event->EventType = 19;
		P.Add(TEXT("VariableID"), Text(E.onsound().commandvariableuuid()));
		break;
	default:
		// No event kind this reader knows: the whole system is dropped.
		return;
	}

	// Collected separately and attached to the system at the end, in the order of the document.
	TArray<TSharedPtr<FVornicLoadedResponse>> Responses;
	for (const VREventResponseData& R : System.responsesdata())
	{
		TSharedPtr<FVornicLoadedResponse> Response = Manager.CreateObjectData<FVornicLoadedResponse>(FVornicGUID::InvalidGUID);
		Response->ResponseGUID = Manager.CreateGuid(Text(R.guid()));
		TMap<FString, FVariant>& Q = Response->Params;
		// These helpers capture the parameter map of the current response by reference, which is
		// why they are made again inside the loop. They fix the stored type for text, flags and
		// numbers, so the reader of the variants meets the same type for each helper.
		auto AddText = [&Q](const TCHAR* Name, const std::string& Value) { Q.Add(Name, FVariant(Text(Value))); };
		auto AddFlag = [&Q](const TCHAR* Name, bool bValue) { Q.Add(Name, FVariant(Flag(bValue))); };
		auto AddNumber = [&Q](const TCHAR* Name, double Value) { Q.Add(Name, FVariant(Value)); };
		// A known kind leaves the switch with break and reaches the Add below it; the default case
		// continues the loop and so bypasses it. The numbers run from 0 to 31 without repeats and,
		// as with events, identify the kind from here on.
		switch (R.SubType_case())
		{
		case VREventResponseData::kApplySceneState:
			Response->ResponseType = 0;
			AddText(TEXT("SceneStateID"), R.applyscenestate().scenestateid());
			break;
		case VREventResponseData::kChangeAction:
			// ProcessAction may return null. The response is still kept then, with its type and
			// node id but without an action.
			if (FVornicLoadedActionPtr Action = ProcessAction(R.changeaction().action(), true))
			{
				// The channel is set before FinishLoad, so the action is handed over complete and
				// then attached to the response.
				Action->Channel = TriggerChannel::Channel1;
				Manager.FinishLoad(Action);
				Response->Action = Action;
			}
			Response->ResponseType = 1;
			AddText(TEXT("nodeID"), R.changeaction().scenenodeid());
			break;
		case VREventResponseData::kChangeVariable:
		{
			Response->ResponseType = 2;
			AddText(TEXT("VariableUUID"), R.changevariable().variableuuid());
			const FString Value = Text(R.changevariable().value());
			// Up to version 10208 the value is wrapped in single quotes, so 5 is stored as '5'.
			// These are the same quotes that RewriteOldCondition puts in place of double ones,
			// which keeps old values and old conditions in one notation.
			Q.Add(TEXT("Value"), FVariant(Version <= 10208 ? TEXT("'") + Value + TEXT("'") : Value));
			break;
		}
		case VREventResponseData::kPlaySequence:
			Response->ResponseType = 3;
			AddText(TEXT("SequenceID"), R.playsequence().sequenceid());
			AddFlag(TEXT("Loop"), R.playsequence().loop());
			break;
		case VREventResponseData::kPlaySound:
		{
			Response->ResponseType = 4;
			// The sound file lies in the document's folder; a name leaving it plays nothing.
			FString Path;
			FVornicReaderPackageManager::ResolveInside(FileDirectory, Text(R.playsound().filepath()), Path);
			Q.Add(TEXT("FileName"), FVariant(Path));
			AddFlag(TEXT("Loop"), R.playsound().loop());
			break;
		}
		case VREventResponseData::kChangeGrabableState:
			Response->ResponseType = 5;
			AddText(TEXT("nodeID"), R.changegrabablestate().scenenodeid());
			AddFlag(TEXT("stateToApply"), R.changegrabablestate().statetoapply());
			break;
		case VREventResponseData::kChangeSystemState:
			Response->ResponseType = 6;
			AddText(TEXT("systemID"), R.changesystemstate().systemid());
			AddFlag(TEXT("stateToApply"), R.changesystemstate().newstate());
			break;
		case VREventResponseData::kGlowObject:
			Response->ResponseType = 7;
			AddText(TEXT("NodeID"), R.glowobject().nodeid());
			AddNumber(TEXT("duration"), R.glowobject().duration());
			break;
		case VREventResponseData::kPointToObject:
			Response->ResponseType = 8;
			AddText(TEXT("NodeID"), R.pointtoobject().nodeid());
			AddNumber(TEXT("duration"), R.pointtoobject().duration());
			break;
		case VREventResponseData::kRemPointToObject:
			Response->ResponseType = 9;
			break;
		case VREventResponseData::kMsgBox:
			Response->ResponseType = 10;
			AddText(TEXT("nodeID"), R.msgbox().nodeid());
			AddText(TEXT("Title"), R.msgbox().title());
			AddText(TEXT("Body"), R.msgbox().body());
			break;
		case VREventResponseData::kUnglowObject:
			Response->ResponseType = 11;
			AddText(TEXT("NodeID"), R.unglowobject().nodeid());
			break;
		case VREventResponseData::kStopSequence:
			Response->ResponseType = 12;
			AddText(TEXT("sequenceID"), R.stopsequence().sequenceid());
			break;
		case VREventResponseData::kVideoResponse:
			Response->ResponseType = 13;
			AddText(TEXT("VideoMaterialGUID"), R.videoresponse().materialguid());
			AddNumber(TEXT("Time"), R.videoresponse().time());
			Q.Add(TEXT("ActionType"), FVariant(FString(MediaText(int32(R.videoresponse().type())))));
			break;
		case VREventResponseData::kTeleport:
			Response->ResponseType = 14;
			AddText(TEXT("NodeID"), R.teleport().nodeid());
			break;
		case VREventResponseData::kSoundResponse:
			Response->ResponseType = 15;
			AddText(TEXT("SoundNodeID"), R.soundresponse().soundnodeid());
			AddNumber(TEXT("Time"), R.soundresponse().time());
			Q.Add(TEXT("ActionType"), FVariant(FString(MediaText(int32(R.soundresponse().type())))));
			break;
		case VREventResponseData::kFallDown:
			Response->ResponseType = 16;
			AddText(TEXT("nodeID"), R.falldown().nodeid());
			break;
		case VREventResponseData::kResetOrientation:
			Response->ResponseType = 17;
			AddText(TEXT("nodeID"), R.resetorientation().nodeid());
			// Two outcomes only: any stored type other than UP is recorded as "All".
			Q.Add(TEXT("Type"), FVariant(FString(R.resetorientation().type() == VornicProtoBuf::UP ? TEXT("Up") : TEXT("All"))));
			break;
		case VREventResponseData::kSetPosition:
			Response->ResponseType = 18;
			// The direction says whether the three variables take part in a "Get" or a "Set";
			// anything other than GET counts as "Set".
			Q.Add(TEXT("Type"), FVariant(FString(R.setposition().direction() == VornicProtoBuf::GET ? TEXT("Get") : TEXT("Set"))));
			AddText(TEXT("nodeID"), R.setposition().nodeid());
			AddText(TEXT("xVar"), R.setposition().xvariableuuid());
			AddText(TEXT("yVar"), R.setposition().yvariableuuid());
			AddText(TEXT("zVar"), R.setposition().zvariableuuid());
			break;
		case VREventResponseData::kShowHide:
			Response->ResponseType = 19;
			AddText(TEXT("nodeID"), R.showhide().nodeid());
			AddFlag(TEXT("isShow"), R.showhide().isshow());
			break;
		case VREventResponseData::kDelay:
			Response->ResponseType = 20;
			AddNumber(TEXT("Duration"), R.delay().duration());
			break;
		case VREventResponseData::kAccessAttributeValue:
			Response->ResponseType = 21;
			// This GET belongs to the enum nested in the attribute message, not to the one used
			// for positions, and the stored words are in capitals here.
			Q.Add(TEXT("Operation"),
				FVariant(FString(R.accessattributevalue().operation() == VornicProtoBuf::VREventResponseAccessAttributeValueData::GET ? TEXT("GET") : TEXT("SET"))));
			AddText(TEXT("NodeID"), R.accessattributevalue().nodeid());
			AddText(TEXT("AttributeName"), R.accessattributevalue().attributename());
			AddText(TEXT("VariableUUID"), R.accessattributevalue().variableuuid());
			break;
		case VREventResponseData::kCheckExpression:
			Response->ResponseType = 22;
			AddText(TEXT("Expression"), R.checkexpression().expression());
			break;
		case VREventResponseData::kChangeEquipmentState:
			Response->ResponseType = 23;
			AddText(TEXT("nodeID"), R.changeequipmentstate().scenenodeid());
			AddFlag(TEXT("EquipToApply"), R.changeequipmentstate().equiptoapply());
			break;
		case VREventResponseData::kQuizResponse:
			Response->ResponseType = 24;
			AddText(TEXT("QuizNodeID"), R.quizresponse().quiznodeid());
			break;
		case VREventResponseData::kXApiResponse:
			Response->ResponseType = 25;
			AddText(TEXT("ObjectName"), R.xapiresponse().objectname());
			AddText(TEXT("DurationUUID"), R.xapiresponse().durationuuid());
			AddText(TEXT("ScoreUUID"), R.xapiresponse().scoreuuid());
			Q.Add(TEXT("EventType"), FVariant(FString(VerbText(int32(R.xapiresponse().eventtype())))));
			break;
		case VREventResponseData::kLuaScript:
			Response->ResponseType = 26;
			AddText(TEXT("Script"), R.luascript().script());
			break;
		case VREventResponseData::kChangeGrabbableSequence:
			Response->ResponseType = 27;
			AddText(TEXT("NodeID"), R.changegrabbablesequence().nodeid());
			AddText(TEXT("SequenceID"), R.changegrabbablesequence().sequenceid());
			break;
		case VREventResponseData::kSetParent:
			Response->ResponseType = 28;
			AddText(TEXT("NodeID"), R.setparent().nodeid());
			AddText(TEXT("ParentNodeID"), R.setparent().parentid());
			break;
		case VREventResponseData::kResetParent:
			Response->ResponseType = 29;
			AddText(TEXT("NodeID"), R.resetparent().nodeid());
			break;
		case VREventResponseData::kEnableDisablePhysics:
			Response->ResponseType = 30;
			AddText(TEXT("nodeID"), R.enabledisablephysics().nodeid());
			AddFlag(TEXT("isEnable"), R.enabledisablephysics().isenable());
			break;
		case VREventResponseData::kVibrateController:
		{
			const VornicProtoBuf::VREventResponseVibrateController& V = R.vibratecontroller();
			Response->ResponseType = 31;
			AddFlag(TEXT("isVibrate"), V.isvibrate());
			AddText(TEXT("ControllerHand"), V.controllerhand());
			AddNumber(TEXT("Duration"), V.duration());
			// The middle level differs between the two: "Medium" gives a strength of 0.75 but a
			// frequency of 0.5. An empty or unknown word gives 0.5 and 0.25.
			AddNumber(TEXT("Strength"), VibrationLevel(V.strength(), 1.0, 0.75, 0.5));
			AddNumber(TEXT("Frequency"), VibrationLevel(V.frequency(), 1.0, 0.5, 0.25));
			break;
		}
		default:
			// Not a kind this reader knows: left out and never finished.
			continue;
		}
		Responses.Add(Response);
	}
	// A system whose responses are all missing or unknown does nothing, so it is dropped here,
	// before its event has been finished.
	if (Responses.Num() == 0)
	{
		return;
	}
	// The parts go first: event, then responses, then the system that refers to them, so the
	// system is finished when everything it holds already is.
	Manager.FinishLoad(Event);
	Record->Event = Event;
	for (const TSharedPtr<FVornicLoadedResponse>& Response : Responses)
	{
		Manager.FinishLoad(Response);
	}
	// The loop above must come before this, because the move empties the local array.
	Record->Responses = MoveTemp(Responses);
	Manager.FinishLoad(Record);
}

// Fills a note and returns it unfinished; the caller passes it to FinishLoad. Its image and
// recordings are looked up in the resource folder, not in the document's folder.
TSharedPtr<FVornicLoadedNote> FVornicProtoSimReader::ProcessNote(const VornicProtoBuf::Note& Note)
{
	TSharedPtr<FVornicLoadedNote> Record = PackageManager->CreateObjectData<FVornicLoadedNote>(FVornicGUID::InvalidGUID);
	const FString Resources = GetResourceDirectory();
	Record->Text = FText::FromString(Text(Note.text()));
	Record->Location = Mirrored(Note.location());
	// The stored rotation is used as a direction vector. It is mirrored like the positions before
	// the angles are taken, so that the note faces the right way in the mirrored space.
	const FVector Direction = Mirrored(Note.rotation());
	// Pitch is the angle of Z above the horizontal plane, yaw is the angle within it, and roll is
	// fixed at 0. The direction (1, 1, 0) gives pitch 0 and yaw 45 degrees; a zero vector gives 0
	// for both, since atan2 accepts two zeros.
	Record->Rotation = FRotator(FMath::RadiansToDegrees(std::atan2(Direction.Z, std::sqrt(Direction.X * Direction.X + Direction.Y * Direction.Y))),
		FMath::RadiansToDegrees(std::atan2(Direction.Y, Direction.X)), 0.0);
	Record->CaptureImage = PackageManager->LoadOrGetTexture(Resources, Text(Note.captureimagepath()), false, true, false);
	for (const VornicProtoBuf::Stroke& Stroke : Note.strokes())
	{
		// One point list is added per stroke, so a stroke without points still takes its place as
		// an empty list.
		TArray<FVector>& Points = Record->Strokes.AddDefaulted_GetRef();
		for (const VornicProtoBuf::Vertex3D& Point : Stroke.strokepoints())
		{
			Points.Add(Mirrored(Point));
		}
	}
	for (const std::string& Recording : Note.voicerecordings())
	{
		// Recordings lie in the resource folder (a leading "/" names it too); ".." parts are refused.
		FString Name = Text(Recording);
		// Loops because there may be several leading separators: "//a.wav" becomes "a.wav". A name
		// still starting with one could be taken for a rooted path instead of a name in the
		// folder.
		while (Name.StartsWith(TEXT("/")) || Name.StartsWith(TEXT("\\")))
		{
			Name.RightChopInline(1);
		}
		FString Path;
		// A refused name is left out and the rest are kept, so positions in this list need not
		// match those in the document.
		if (FVornicReaderPackageManager::ResolveInside(Resources, Name, Path))
		{
			Record->VoiceRecordings.Add(Path);
		}
	}
	return Record;
}

// Copies the stroke's points, mirrored and in order, into a record that the caller finishes. The
// strokes of a note are of the same message type but stay inside the note and do not come through
// here.
TSharedPtr<FVornicLoadedDrawing> FVornicProtoSimReader::ProcessDrawing(const VornicProtoBuf::Stroke& Stroke)
{
	TSharedPtr<FVornicLoadedDrawing> Record = PackageManager->CreateObjectData<FVornicLoadedDrawing>(FVornicGUID::InvalidGUID);
	for (const VornicProtoBuf::Vertex3D& Point : Stroke.strokepoints())
	{
		Record->Points.Add(Mirrored(Point));
	}
	return Record;
}

// Builds one generator with a preset per plant and returns it for the caller to finish. Texture
// names are resolved against the document's folder, and the diffuse name also supplies the width
// and the colour variation flag.
TSharedPtr<FVornicLoadedGrass> FVornicProtoSimReader::ProcessGrass(const VornicProtoBuf::GrassGenerator& Generator)
{
	FVornicReaderPackageManager& Manager = *PackageManager;
	TSharedPtr<FVornicLoadedGrass> Record = Manager.CreateObjectData<FVornicLoadedGrass>(FVornicGUID::InvalidGUID);
	Record->Density = float(Generator.density());
	Record->Name = Text(Generator.name());
	for (const VornicProtoBuf::Plant& Plant : Generator.plants())
	{
		FVornicLoadedGrassPreset Preset;
		Preset.Name = Text(Plant.name());
		Preset.Density = float(Plant.density());
		for (const VornicProtoBuf::PlantTexture& Texture : Plant.textures())
		{
			FVornicLoadedGrassTexture& Entry = Preset.Textures.AddDefaulted_GetRef();
			const FString Diffuse = Text(Texture.diffusefile());
			Entry.Diffuse = Manager.LoadOrGetTexture(FileDirectory, Diffuse, false, true, false);
			Entry.Ambient = Manager.LoadOrGetTexture(FileDirectory, Text(Texture.ambiantfile()), false, true, false);
			Entry.Normal = Manager.LoadOrGetTexture(FileDirectory, Text(Texture.normalfile()), false, true, false);
			// The width is the number between the last "_" and the last "." of the diffuse name.
			int32 Underscore = INDEX_NONE;
			int32 Dot = INDEX_NONE;
			// FindLastChar sets the position to INDEX_NONE, which is -1, when the character is
			// absent, and the arithmetic below counts on that value.
			Diffuse.FindLastChar(TEXT('_'), Underscore);
			Diffuse.FindLastChar(TEXT('.'), Dot);
			// For "grass_512.png" the positions are 5 and 9, so the length is 4 and the piece
			// taken is "512."; Atoi stops at the dot and gives 512. With no dot, or with the last
			// dot before the last underscore, the length is not positive and the width is 0.
			const int32 Length = Dot - Underscore;
			const FString Digits = Length > 0 ? Diffuse.Mid(Underscore + 1, Length) : FString();
			Entry.ImageWidth = FCString::Atoi(*Digits);
			// Decided by the file text alone: "grass" in any case, anywhere in the stored diffuse
			// name, including a folder part.
			Entry.bColorVariation = Diffuse.Contains(TEXT("grass"), ESearchCase::IgnoreCase);
		}
		Record->Presets.Add(MoveTemp(Preset));
	}
	for (const std::string& Node : Generator.nodes_guid())
	{
		Record->Nodes.Add(Manager.CreateGuid(Text(Node)));
	}
	return Record;
}

// Pairs a command's id with its spoken text per locale tag. The tags are stored as given, without
// the plain-name check, because here they do not name a file.
TSharedPtr<FVornicLoadedVoiceCommand> FVornicProtoSimReader::ProcessVoiceCommand(const VornicProtoBuf::VoiceCommand& Command)
{
	TSharedPtr<FVornicLoadedVoiceCommand> Record = PackageManager->CreateObjectData<FVornicLoadedVoiceCommand>(FVornicGUID::InvalidGUID);
	Record->CommandName = Text(Command.commandname());
	Record->CommandGuid = PackageManager->CreateGuid(Text(Command.commandid()));
	for (const VornicProtoBuf::LocalizedCommands& Localized : Command.commandslocale())
	{
		Record->LocalizedCommands.Add(Text(Localized.localetag()), Text(Localized.commandtext()));
	}
	return Record;
}

// Returns the language with its names and ids even when no translations are found, so a missing
// file does not remove the language. The caller finishes the record.
TSharedPtr<FVornicLoadedWrittenLanguage> FVornicProtoSimReader::ProcessWrittenLanguage(const VornicProtoBuf::TranslationLanguage& Language)
{
	TSharedPtr<FVornicLoadedWrittenLanguage> Record = PackageManager->CreateObjectData<FVornicLoadedWrittenLanguage>(FVornicGUID::InvalidGUID);
	Record->LocaleName = Text(Language.language().localename());
	Record->LocaleTag = Text(Language.language().localetag());
	for (const std::string& Guid : Language.guids())
	{
		Record->Guids.Add(PackageManager->CreateGuid(Text(Guid)));
	}
	// The tag names a file: only a plain tag is looked up.
	if (!IsPlainLocaleTag(Record->LocaleTag))
	{
		// An empty tag simply means there is no file to look for and passes silently; the warning
		// is kept for tags that contain something unusable.
		if (!Record->LocaleTag.IsEmpty())
		{
			UE_LOG(LogVornicReaderVRData, Warning, TEXT("A language tag that is not a plain name opens no translation file"));
		}
		return Record;
	}
	// The resource folder has priority, so for the tag "fr-FR" the file "fr-FR.ts" is tried there
	// first.
	if (!ReadTranslations(JoinPath(GetResourceDirectory(), Record->LocaleTag) + TEXT(".ts"), Record->Translations))
	{
		// Reached when the first file is missing, empty, too large or not XML. ReadTranslations
		// adds nothing before it returns false, so the two files are never mixed. The result is
		// ignored because an empty map is acceptable.
		ReadTranslations(JoinPath(FileDirectory, Record->LocaleTag) + TEXT(".ts"), Record->Translations);
	}
	return Record;
}

// Copies the agent's settings into a record for the caller to finish; no connection is opened
// here.
TSharedPtr<FVornicLoadedAIAgent> FVornicProtoSimReader::ProcessAI(const VornicProtoBuf::AIAgent& Agent)
{
	TSharedPtr<FVornicLoadedAIAgent> Record = PackageManager->CreateObjectData<FVornicLoadedAIAgent>(FVornicGUID::InvalidGUID);
	Record->Name = Text(Agent.name());
	Record->Instructions = Text(Agent.instructions());
	Record->VariableGuid = PackageManager->CreateGuid(Text(Agent.variableguid()));
	Record->ResponseMaxLength = Agent.responsemaxlength();
	Record->bVoiceEnabled = Agent.voiceenabled();
	Record->VoicePreset = Text(Agent.voicepreset());
	// Anything other than Realtime is recorded as "REST", which makes that the fallback for values
	// this code does not know.
	Record->ConnectionType = Agent.connectiontype() == VornicProtoBuf::Realtime ? TEXT("Realtime") : TEXT("REST");
	return Record;
}
