// Event diagrams, the static values of their ports, and queries over scene nodes and users (from the
// queries section and written inline in diagram JSON).
#include "Data/VornicEventDiagram.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "EventsSystems/Dynamic/VornicQueryClause.h"
#include "Readers/VornicProtoSimReader.h"
#include "Readers/VornicReaderConvert.h"
#include "Readers/VornicReaderPackage.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"

#include "Query.pb.h"
#include "VRData.pb.h"

#include <cmath>
#include <cstdlib>

using namespace VornicReaderConvert;

DEFINE_LOG_CATEGORY_STATIC(LogVornicReaderDiagrams, Log, All);

namespace
{
// Field readings without a presence test: a missing field or one of another kind reads as the empty
// value of its type. Object keys compare without regard to case.
TSharedPtr<FJsonValue> Field(const TSharedPtr<FJsonObject>& Object, const TCHAR* Name)
{
	return Object ? Object->TryGetField(Name) : nullptr;
}

FString StringOf(const TSharedPtr<FJsonValue>& Value)
{
	FString Out;
	return Value && Value->Type == EJson::String && Value->TryGetString(Out) ? Out : FString();
}

FString StringField(const TSharedPtr<FJsonObject>& Object, const TCHAR* Name)
{
	return StringOf(Field(Object, Name));
}

// An object value; a value of another kind reads as an object without keys.
TSharedPtr<FJsonObject> ObjectOf(const TSharedPtr<FJsonValue>& Value)
{
	const TSharedPtr<FJsonObject>* Object = nullptr;
	if (Value && Value->Type == EJson::Object && Value->TryGetObject(Object) && Object && *Object)
	{
		return *Object;
	}
	return MakeShared<FJsonObject>();
}

TSharedPtr<FJsonObject> ObjectField(const TSharedPtr<FJsonObject>& Object, const TCHAR* Name)
{
	return ObjectOf(Field(Object, Name));
}

const TArray<TSharedPtr<FJsonValue>>& ArrayField(const TSharedPtr<FJsonObject>& Object, const TCHAR* Name)
{
	static const TArray<TSharedPtr<FJsonValue>> Empty;
	const TSharedPtr<FJsonValue> Value = Field(Object, Name);
	const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
	return Value && Value->Type == EJson::Array && Value->TryGetArray(Array) && Array ? *Array : Empty;
}

// The number reading of the scene logic: a number itself, a boolean 1 or 0, a numeric text its number,
// anything else 0.
double NumberOf(const TSharedPtr<FJsonValue>& Value)
{
	if (!Value)
	{
		return 0.0;
	}
	double Number = 0.0;
	bool bFlag = false;
	FString Text_;
	switch (Value->Type)
	{
	case EJson::Number:
		return Value->TryGetNumber(Number) ? Number : 0.0;
	case EJson::Boolean:
		return Value->TryGetBool(bFlag) && bFlag ? 1.0 : 0.0;
	case EJson::String:
	{
		Value->TryGetString(Text_);
		const FTCHARToUTF8 Utf8(*Text_);
		const char* Start = Utf8.Get();
		char* End = nullptr;
		const double Parsed = FCStringAnsi::Strtod(Start, &End);
		while (End && (*End == ' ' || *End == '\t'))
		{
			++End;
		}
		return End && End != Start && *End == '\0' && std::isfinite(Parsed) ? Parsed : 0.0;
	}
	default:
		return 0.0;
	}
}

// The boolean reading: a number is true when non-zero; a text when it is true, yes or on in any case, or
// begins with a non-zero integer.
bool BoolOf(const TSharedPtr<FJsonValue>& Value)
{
	if (!Value)
	{
		return false;
	}
	bool bFlag = false;
	double Number = 0.0;
	FString Text_;
	switch (Value->Type)
	{
	case EJson::Boolean:
		return Value->TryGetBool(bFlag) && bFlag;
	case EJson::Number:
		return Value->TryGetNumber(Number) && Number != 0.0;
	case EJson::String:
		Value->TryGetString(Text_);
		return Text_.Equals(TEXT("true"), ESearchCase::IgnoreCase) || Text_.Equals(TEXT("yes"), ESearchCase::IgnoreCase) ||
			Text_.Equals(TEXT("on"), ESearchCase::IgnoreCase) || FCString::Atoi(*Text_) != 0;
	default:
		return false;
	}
}

// A plain decimal number from the start of the text (leading blanks allowed); 0 without one.
float LeadingFloat(const FString& Value)
{
	const FTCHARToUTF8 Utf8(*Value);
	const double Parsed = FCStringAnsi::Atod(Utf8.Get());
	return std::isfinite(Parsed) ? float(Parsed) : 0.0f;
}

int32 TruncatedInt(double Value)
{
	return std::isfinite(Value) ? int32(FMath::Clamp(Value, double(MIN_int32), double(MAX_int32))) : 0;
}

// One JSON clause tree, the same format for scene-node and user queries.
template <typename ClauseType>
TSharedPtr<ClauseType> ClauseFromJson(const TSharedPtr<FJsonObject>& Object, int32 Depth)
{
	TSharedPtr<ClauseType> Clause = MakeShared<ClauseType>();
	if (Depth >= VornicQueryClause::MaxDepth())
	{
		return Clause;
	}
	const FString NodeType = StringField(Object, TEXT("NodeType"));
	const FString QueryType = StringField(Object, TEXT("QueryType"));
	if (NodeType.Equals(TEXT("AND"), ESearchCase::IgnoreCase) || NodeType.Equals(TEXT("OR"), ESearchCase::IgnoreCase))
	{
		Clause->NodeType = NodeType.Equals(TEXT("AND"), ESearchCase::IgnoreCase) ? EQueryClauseNodeType::And : EQueryClauseNodeType::Or;
		for (const TSharedPtr<FJsonValue>& Child : ArrayField(Object, TEXT("Children")))
		{
			Clause->Children.Add(ClauseFromJson<ClauseType>(ObjectOf(Child), Depth + 1));
		}
		return Clause;
	}
	Clause->NodeType = EQueryClauseNodeType::Leaf;
	Clause->QueryType = QueryType == TEXT("Name") ? EQueryClauseQueryType::Name
		: QueryType == TEXT("AttributeName")       ? EQueryClauseQueryType::AttributeName
		: QueryType == TEXT("AttributeValue")      ? EQueryClauseQueryType::AttributeValue
												   : EQueryClauseQueryType::None;
	const TSharedPtr<FJsonObject> Data = ObjectField(Object, TEXT("ClauseData"));
	for (const auto& Member : Data->Values)
	{
		const TSharedPtr<FJsonObject> Operand = ObjectOf(Member.Value);
		const FString Value = StringField(Operand, TEXT("Value"));
		if (Member.Key.Equals(TEXT("Verb"), ESearchCase::IgnoreCase))
		{
			Clause->ClauseData.Add(Member.Key, FVariant(ClauseType::VerbToEnum(Value)));
		}
		else if (StringField(Operand, TEXT("Type")).Equals(TEXT("number"), ESearchCase::IgnoreCase))
		{
			Clause->ClauseData.Add(Member.Key, FVariant(LeadingFloat(Value)));
		}
		else
		{
			Clause->ClauseData.Add(Member.Key, FVariant(Value));
		}
	}
	return Clause;
}
} // namespace

EDynamicNodeKind ParseNodeType(const FString& Type)
{
	static const TPair<const TCHAR*, EDynamicNodeKind> Kinds[] = {
		{TEXT("source"), EDynamicNodeKind::Source},
		{TEXT("event"), EDynamicNodeKind::Event},
		{TEXT("response"), EDynamicNodeKind::Response},
		{TEXT("state"), EDynamicNodeKind::State},
		{TEXT("operator"), EDynamicNodeKind::Operator},
	};
	for (const auto& Kind : Kinds)
	{
		if (Type.Equals(Kind.Key, ESearchCase::IgnoreCase))
		{
			return Kind.Value;
		}
	}
	return EDynamicNodeKind::Invalid;
}

EDynamicPortDataType PortTypeFromJson(bool bInputPort, const TSharedPtr<FJsonObject>& DataType)
{
	if (!DataType)
	{
		return EDynamicPortDataType::eInvalid;
	}
	// The types the diagram record knows, then the query widget's data form and the types that
	// carry no entity key.
	if (StringField(DataType, TEXT("type_widget")).Equals(TEXT("SceneNodeQueryData"), ESearchCase::IgnoreCase))
	{
		return EDynamicPortDataType::eSceneNodeQuery;
	}
	const EDynamicPortDataType Known = FVornicEventDiagram::PortTypeFromJson2(*DataType);
	if (Known == EDynamicPortDataType::eUserReference)
	{
		// A user output carries the user itself.
		return bInputPort ? Known : EDynamicPortDataType::eUser;
	}
	if (Known != EDynamicPortDataType::eInvalid)
	{
		return Known;
	}
	static const TPair<const TCHAR*, EDynamicPortDataType> Others[] = {
		{TEXT("Transform"), EDynamicPortDataType::eTransform},
		{TEXT("JsonObject"), EDynamicPortDataType::eJsonObject},
		{TEXT("JsonArray"), EDynamicPortDataType::eJsonArray},
		{TEXT("Option"), EDynamicPortDataType::eStringOption},
	};
	const FString TypeId = StringField(DataType, TEXT("type_id"));
	for (const auto& Type : Others)
	{
		if (TypeId.Equals(Type.Key, ESearchCase::IgnoreCase))
		{
			return Type.Value;
		}
	}
	return EDynamicPortDataType::eInvalid;
}

void ParsePortDataSource(const TSharedPtr<FJsonObject>& DataSource, const FVornicDynamicOutputPortPtr& Port)
{
	Port->DataSource = EPortDataSource::None;
	Port->SourceIndex = -1;
	if (!DataSource)
	{
		return;
	}
	const FString Source = StringField(DataSource, TEXT("source"));
	const TSharedPtr<FJsonValue> Index = Field(DataSource, TEXT("source_index"));
	const int32 SourceIndex = Index && Index->Type == EJson::Number ? TruncatedInt(NumberOf(Index)) : -1;
	if (Source.Equals(TEXT("input"), ESearchCase::IgnoreCase))
	{
		Port->DataSource = EPortDataSource::Input;
		Port->SourceIndex = SourceIndex;
	}
	else if (Source.Equals(TEXT("script"), ESearchCase::IgnoreCase))
	{
		Port->DataSource = EPortDataSource::Script;
		Port->SourceIndex = SourceIndex;
	}
}

void FVornicProtoSimReader::ProcessEventDiagram(const VornicProtoBuf::VREventDiagram& Diagram)
{
	TSharedPtr<FVornicLoadedEventDiagram> Record = PackageManager->CreateObjectData<FVornicLoadedEventDiagram>(FVornicGUID::InvalidGUID);
	Record->DiagramName = Text(Diagram.name());
	Record->DiagramGuid = PackageManager->CreateGuid(Text(Diagram.guid()));
	Record->JsonContent = Text(Diagram.jsoncontent());
	Record->DiagramType = Diagram.type() == VornicProtoBuf::VREventDiagram::Template ? 1 : (Diagram.type() == VornicProtoBuf::VREventDiagram::Dynamic ? 2 : 0);
	if (Record->DiagramType == 2)
	{
		ProcessDynamicDiagram(Record->JsonContent);
	}
	PackageManager->FinishLoad(Record);
}

void FVornicProtoSimReader::ProcessDynamicDiagram(const FString& Json)
{
	FVornicReaderPackageManager& Manager = *PackageManager;
	TSharedPtr<FJsonObject> Root;
	if (Json.IsEmpty() || !FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Json), Root) || !Root)
	{
		return;
	}
	const TArray<TSharedPtr<FJsonValue>>& Connections = ArrayField(Root, TEXT("connections"));
	for (const TSharedPtr<FJsonValue>& Entry : ArrayField(Root, TEXT("nodes")))
	{
		if (!Entry || Entry->IsNull())
		{
			continue;
		}
		const TSharedPtr<FJsonObject> NodeObject = ObjectOf(Entry);
		const FString Id = StringField(NodeObject, TEXT("id"));
		const TSharedPtr<FJsonValue> InternalValue = Field(NodeObject, TEXT("internal-data"));
		if (!InternalValue)
		{
			continue;
		}
		const TSharedPtr<FJsonObject> Internal = ObjectOf(InternalValue);
		if (!StringField(Internal, TEXT("model-name")).Equals(TEXT("Dynamic Node"), ESearchCase::IgnoreCase))
		{
			continue;
		}
		TSharedPtr<FVornicLoadedDynamicNode> Record = Manager.CreateObjectData<FVornicLoadedDynamicNode>(FVornicGUID::InvalidGUID);
		Record->NodeGuid = Manager.CreateGuid(Id);
		Record->NodeName = StringField(Internal, TEXT("node_name"));
		Record->Script = StringField(Internal, TEXT("script"));
		Record->ScriptFunctionName = StringField(Internal, TEXT("script_function_name"));
		const TSharedPtr<FJsonValue> Control = Field(Internal, TEXT("script_control_execution"));
		Record->bScriptControlExecution = Control && Control->Type == EJson::Boolean && BoolOf(Control);
		Record->NodeKind = ParseNodeType(StringField(Internal, TEXT("type")));
		for (const TSharedPtr<FJsonValue>& PortValue : ArrayField(Internal, TEXT("output_ports")))
		{
			const TSharedPtr<FJsonObject> PortObject = ObjectOf(PortValue);
			FVornicDynamicOutputPortPtr Port = MakeShared<FVornicDynamicOutputPort, ESPMode::ThreadSafe>();
			Port->Name = StringField(PortObject, TEXT("name"));
			Port->Caption = StringField(PortObject, TEXT("caption"));
			Port->Type = PortTypeFromJson(false, ObjectField(PortObject, TEXT("data_type")));
			Port->bValid = !StringField(PortObject, TEXT("validation_state")).Equals(TEXT("error"), ESearchCase::IgnoreCase);
			const TSharedPtr<FJsonValue> Source = Field(PortObject, TEXT("data_source"));
			ParsePortDataSource(Source ? ObjectOf(Source) : nullptr, Port);
			if (Port->Type == EDynamicPortDataType::eExecution)
			{
				Port->Data = MakeShared<FExecutionData, ESPMode::ThreadSafe>();
				Port->Dynamicity = EPortDynamicity::Static;
			}
			else
			{
				Port->Data = ParsePortData(PortObject, Port->Type);
				if (Port->Data)
				{
					Port->Dynamicity = EPortDynamicity::Static;
				}
				else if (Port->DataSource == EPortDataSource::Input)
				{
					Port->Dynamicity = EPortDynamicity::Undetermined;
				}
				else if (Port->DataSource == EPortDataSource::Script || Record->NodeKind == EDynamicNodeKind::Event)
				{
					Port->Dynamicity = EPortDynamicity::Dynamic;
				}
				else if (Record->NodeKind == EDynamicNodeKind::Operator)
				{
					Port->Dynamicity = EPortDynamicity::Undetermined;
				}
				else if (Record->NodeKind == EDynamicNodeKind::State)
				{
					Port->Dynamicity = EPortDynamicity::Live;
				}
				else
				{
					Port->DataSource = EPortDataSource::None;
					Port->Dynamicity = EPortDynamicity::Invalid;
				}
			}
			Record->OutputPorts.Add(Port);
		}
		for (const TSharedPtr<FJsonValue>& PortValue : ArrayField(Internal, TEXT("input_ports")))
		{
			const TSharedPtr<FJsonObject> PortObject = ObjectOf(PortValue);
			FVornicDynamicInputPortPtr Port = MakeShared<FVornicDynamicInputPort, ESPMode::ThreadSafe>();
			const FString Policy = StringField(PortObject, TEXT("aggregation_policy"));
			Port->Name = StringField(PortObject, TEXT("name"));
			Port->Caption = StringField(PortObject, TEXT("caption"));
			Port->Type = PortTypeFromJson(true, ObjectField(PortObject, TEXT("data_type")));
			Port->bValid = !StringField(PortObject, TEXT("validation_state")).Equals(TEXT("error"), ESearchCase::IgnoreCase);
			if (const TSharedPtr<FJsonValue> Validation = Field(PortObject, TEXT("validation")))
			{
				const TSharedPtr<FJsonValue> Required = Field(ObjectOf(Validation), TEXT("required"));
				if (Required)
				{
					Port->bRequired = BoolOf(Required);
				}
			}
			Port->Data = ParsePortData(PortObject, Port->Type);
			if (Port->Data || Port->Type == EDynamicPortDataType::eExecution)
			{
				Port->Dynamicity = EPortDynamicity::Static;
			}
			Port->AggregationPolicy = Policy.Equals(TEXT("slice"), ESearchCase::IgnoreCase) ? EPortAggregation::Slice
				: Policy.Equals(TEXT("reduce"), ESearchCase::IgnoreCase)                     ? EPortAggregation::Reduce
																							 : EPortAggregation::None;
			Record->InputPorts.Add(Port);
		}
		Manager.FinishLoad(Record);
	}
	for (const TSharedPtr<FJsonValue>& Entry : Connections)
	{
		const TSharedPtr<FJsonObject> Connection = ObjectOf(Entry);
		TSharedPtr<FVornicLoadedDynamicConnection> Record = Manager.CreateObjectData<FVornicLoadedDynamicConnection>(FVornicGUID::InvalidGUID);
		Record->InNodeGuid = Manager.CreateGuid(StringField(Connection, TEXT("inNodeId")));
		Record->InPortIndex = TruncatedInt(NumberOf(Field(Connection, TEXT("inPortIndex"))));
		Record->OutNodeGuid = Manager.CreateGuid(StringField(Connection, TEXT("outNodeId")));
		Record->OutPortIndex = TruncatedInt(NumberOf(Field(Connection, TEXT("outPortIndex"))));
		Manager.FinishLoad(Record);
	}
}

FVornicGUID FVornicProtoSimReader::ParsesReferenceGUID(const TSharedPtr<FJsonObject>& Reference) const
{
	return Reference ? PackageManager->CreateGuid(StringField(Reference, TEXT("guid"))) : FVornicGUID::InvalidGUID;
}

FVornicDynamicDataPtr FVornicProtoSimReader::ParsePortData(const TSharedPtr<FJsonObject>& Port, EDynamicPortDataType Type)
{
	if (!Port)
	{
		return nullptr;
	}
	const TSharedPtr<FJsonValue> Data = Field(Port, TEXT("data"));
	if (!Data || Data->IsNull())
	{
		return nullptr;
	}
	FVornicReaderPackageManager& Manager = *PackageManager;
	const TSharedPtr<FJsonObject> Object = ObjectOf(Data);
	switch (Type)
	{
	case EDynamicPortDataType::eSceneNode:
		return MakeShared<FSceneNodeData, ESPMode::ThreadSafe>(ParsesReferenceGUID(Object));
	case EDynamicPortDataType::eSequence:
		return MakeShared<FSequenceData, ESPMode::ThreadSafe>(ParsesReferenceGUID(Object));
	case EDynamicPortDataType::eSceneState:
		return MakeShared<FSceneStateData, ESPMode::ThreadSafe>(ParsesReferenceGUID(Object));
	case EDynamicPortDataType::eVariable:
		return MakeShared<FVariableData, ESPMode::ThreadSafe>(ParsesReferenceGUID(Object));
	case EDynamicPortDataType::eMaterial:
		return MakeShared<FMaterialData, ESPMode::ThreadSafe>(ParsesReferenceGUID(Object));
	case EDynamicPortDataType::eVoiceCommand:
		return MakeShared<FVoiceCommandData, ESPMode::ThreadSafe>(ParsesReferenceGUID(Object));
	case EDynamicPortDataType::eSceneNodeQuery:
	{
		const FString QueryType = StringField(Object, TEXT("type"));
		if (QueryType.Equals(TEXT("SceneNodeQuery"), ESearchCase::IgnoreCase))
		{
			return MakeShared<FSceneNodeQueryData, ESPMode::ThreadSafe>(ParsesReferenceGUID(Object));
		}
		if (!QueryType.Equals(TEXT("SceneNodeQueryData"), ESearchCase::IgnoreCase))
		{
			return nullptr;
		}
		TSharedPtr<FSceneNodeQueryClause> Root = ProcessSceneNodeQueryClauseJson(ObjectField(Object, TEXT("root_clause")));
		const FVornicGUID Key = Manager.GenGuid();
		TSharedPtr<FVornicLoadedQuery> Record;
		FVornicSceneNodeQuery* Query = Manager.CreateVornicObject<FVornicSceneNodeQuery, FVornicLoadedQuery>(Key, Record);
		Query->RootClause = Root;
		Query->SetEntityGuid(Key);
		Manager.FinishLoad(Record);
		return MakeShared<FSceneNodeQueryData, ESPMode::ThreadSafe>(Key);
	}
	case EDynamicPortDataType::eUserQuery:
	{
		TSharedPtr<FUserQueryClause> Root = ProcessUserQueryClause(ObjectField(Object, TEXT("root_clause")));
		const FVornicGUID Key = Manager.GenGuid();
		TSharedPtr<FVornicLoadedUserQuery> Record;
		FVornicUserQuery* Query = Manager.CreateVornicObject<FVornicUserQuery, FVornicLoadedUserQuery>(Key, Record);
		Query->RootClause = Root;
		Query->SetEntityGuid(Key);
		Manager.FinishLoad(Record);
		return MakeShared<FUserQueryData, ESPMode::ThreadSafe>(Key);
	}
	case EDynamicPortDataType::eString:
		return MakeShared<FStringData, ESPMode::ThreadSafe>(StringOf(Data));
	case EDynamicPortDataType::eInteger:
	{
		const double Number = Data->Type == EJson::Number ? NumberOf(Data) : 0.0;
		return MakeShared<FIntegerData, ESPMode::ThreadSafe>(TruncatedInt(std::round(Number)));
	}
	case EDynamicPortDataType::eBoolean:
		return MakeShared<FBooleanData, ESPMode::ThreadSafe>(BoolOf(Data));
	case EDynamicPortDataType::eExecution:
		return MakeShared<FExecutionData, ESPMode::ThreadSafe>();
	case EDynamicPortDataType::eNumber:
		return MakeShared<FDoubleData, ESPMode::ThreadSafe>(NumberOf(Data));
	case EDynamicPortDataType::eStringOption:
	case EDynamicPortDataType::eUserReference:
	{
		const int32 Index = TruncatedInt(NumberOf(Field(Object, TEXT("selected_option_index"))));
		const TArray<TSharedPtr<FJsonValue>>& Options = ArrayField(Port, TEXT("options"));
		if (Index < 0 || Index >= Options.Num())
		{
			return nullptr;
		}
		const FString Name = StringField(ObjectOf(Options[Index]), TEXT("option_name"));
		if (Type == EDynamicPortDataType::eStringOption)
		{
			return MakeShared<FStringOptionData, ESPMode::ThreadSafe>(Name);
		}
		return MakeShared<FUserReferenceData, ESPMode::ThreadSafe>(Name);
	}
	case EDynamicPortDataType::eHand:
	{
		const FTCHARToUTF8 Utf8(*StringField(Object, TEXT("HandParts")));
		return MakeShared<FHandData, ESPMode::ThreadSafe>(int64(std::strtoll(Utf8.Get(), nullptr, 10)));
	}
	case EDynamicPortDataType::eColor:
		return MakeShared<FColorData, ESPMode::ThreadSafe>(FLinearColor(float(NumberOf(Field(Object, TEXT("red")))),
			float(NumberOf(Field(Object, TEXT("green")))), float(NumberOf(Field(Object, TEXT("blue")))), 1.0f));
	case EDynamicPortDataType::eJsonObject:
		return MakeShared<FJsonObjectData, ESPMode::ThreadSafe>(ObjectField(Object, TEXT("JsonObjectData")));
	case EDynamicPortDataType::eJsonArray:
		return MakeShared<FJsonArrayData, ESPMode::ThreadSafe>(MakeShared<TArray<TSharedPtr<FJsonValue>>>(ArrayField(Object, TEXT("JsonArrayData"))));
	default:
		return nullptr;
	}
}

void FVornicProtoSimReader::ProcessSceneNodeQuery(const VornicProtoBuf::SceneNodeQuery& Query)
{
	FVornicReaderPackageManager& Manager = *PackageManager;
	const FVornicGUID Key = Manager.CreateGuid(Text(Query.guid()));
	TSharedPtr<FVornicLoadedQuery> Record;
	FVornicSceneNodeQuery* Object = Manager.CreateVornicObject<FVornicSceneNodeQuery, FVornicLoadedQuery>(Key, Record);
	Object->RootClause = ProcessSceneNodeQueryClause(Query.rootclause());
	Object->SetEntityGuid(Key);
	Manager.FinishLoad(Record);
}

TSharedPtr<FSceneNodeQueryClause> FVornicProtoSimReader::ProcessSceneNodeQueryClause(const VornicProtoBuf::SceneNodeQueryClause& Message, int32 Depth)
{
	using VornicProtoBuf::SceneNodeQueryClause;
	TSharedPtr<FSceneNodeQueryClause> Clause = MakeShared<FSceneNodeQueryClause>();
	if (Depth >= VornicQueryClause::MaxDepth())
	{
		return Clause;
	}
	if (Message.nodetype() == SceneNodeQueryClause::OR || Message.nodetype() == SceneNodeQueryClause::AND)
	{
		Clause->NodeType = Message.nodetype() == SceneNodeQueryClause::OR ? EQueryClauseNodeType::Or : EQueryClauseNodeType::And;
		for (const SceneNodeQueryClause& Child : Message.children())
		{
			Clause->Children.Add(ProcessSceneNodeQueryClause(Child, Depth + 1));
		}
		return Clause;
	}
	const int32 QueryType = int32(Message.querytype());
	Clause->QueryType = QueryType >= 1 && QueryType <= 3 ? QueryType : EQueryClauseQueryType::None;
	for (const VornicProtoBuf::Triplet& Operand : Message.data())
	{
		const FString Name = Text(Operand.first());
		const FString Value = Text(Operand.second());
		if (Name.Equals(TEXT("Verb"), ESearchCase::IgnoreCase))
		{
			Clause->ClauseData.Add(Name, FVariant(FSceneNodeQueryClause::VerbToEnum(Value)));
		}
		else if (Text(Operand.third()).Equals(TEXT("number"), ESearchCase::IgnoreCase))
		{
			Clause->ClauseData.Add(Name, FVariant(LeadingFloat(Value)));
		}
		else
		{
			Clause->ClauseData.Add(Name, FVariant(Value));
		}
	}
	return Clause;
}

TSharedPtr<FSceneNodeQueryClause> FVornicProtoSimReader::ProcessSceneNodeQueryClauseJson(const TSharedPtr<FJsonObject>& Object, int32 Depth)
{
	return ClauseFromJson<FSceneNodeQueryClause>(Object, Depth);
}

TSharedPtr<FUserQueryClause> FVornicProtoSimReader::ProcessUserQueryClause(const TSharedPtr<FJsonObject>& Object, int32 Depth)
{
	return ClauseFromJson<FUserQueryClause>(Object, Depth);
}
