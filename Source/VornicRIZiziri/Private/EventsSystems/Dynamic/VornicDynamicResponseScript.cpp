/*
 * Runs a graph node whose behaviour is a Lua function: it runs the node's source, turns the input
 * port values into argument lists and calls the function once per combination. Execute builds the
 * lists with Slice and Reduce, and CallScript checks, pushes, calls, reads the results back and
 * fires the execution output. A script that controls its own execution receives a context object
 * and may park the run, which is then stored with the Lua execution manager until it is resumed
 * under another function name. Colours, transforms and JSON wrappers lent to a script are held in
 * the node's temporary lists and must outlive the reading of the results.
 */
#include "Characters/VornicController.h"
#include "Data/VornicData.h"
#include "Dom/JsonObject.h"
#include "Engine/World.h"
#include "EventsSystems/Dynamic/VornicDynamicResponses.h"
#include "EventsSystems/Dynamic/VornicExecutionContextLua.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "LuaHelpers/VornicLuaBinding.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "LuaHelpers/VornicLuaJsonObject.h"
#include "Managers/VornicUserQueryManager.h"
#include "Materials/VornicMaterial.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "Managers/VornicQueryManager.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "UnLua.h"

#include <cmath>
#include <lua.hpp>

namespace
{
	// Null is accepted and counts as not live, so lookup results and weak pointers can be passed
	// in without a separate test.
	bool IsLiveObject(const UObject* Object)
	{
		return IsValid(Object) && !Object->IsBeingDestroyed();
	}

	void PushText(lua_State* L, const FString& Text)
	{
		// The explicit length carries text with embedded zero characters whole. Lua makes its own
		// copy of the bytes, so the converted buffer may end with this function.
		const FTCHARToUTF8 Utf8(*Text, Text.Len());
		lua_pushlstring(L, Utf8.Get(), size_t(Utf8.Length()));
	}

	FString LuaText(lua_State* L, int Index)
	{
		size_t Length = 0;
		// On a number this call would rewrite the stack slot as a string, so callers check for
		// LUA_TSTRING first. Length is in UTF-8 bytes, not characters. A value with no text form
		// gives an empty string.
		const char* Text = lua_tolstring(L, Index, &Length);
		return Text ? FString(FUTF8ToTCHAR(Text, int32(Length)).Get()) : FString();
	}

	// A script error reported without the scene's environment (no event manager): one log line.
	void ReportScriptError(const FString& Node, const FString& Error)
	{
		UE_LOG(LogTemp, Warning, TEXT("Script response %s: %s"), *Node, *Error);
	}

	// Gives each record type a plain function with one common signature, which lets the table
	// below store it as a pointer.
	template <typename T>
	FVornicDynamicDataPtr MakeKey(const FVornicGUID& Key)
	{
		return MakeDynamicData<T>(Key);
	}

	// The port types that take a reference record, with the record's kind name.
	struct FReferenceKind
	{
		EDynamicPortDataType Type;
		const TCHAR* Kind;
		FVornicDynamicDataPtr (*Make)(const FVornicGUID&);
		// The class of the objects a script may hand back for the port.
		UClass* (*ObjectClass)();
	};
	// The classes are stored as function pointers, not as results, so StaticClass runs when a
	// reference is checked and not while this table is being initialised. A port type listed here
	// is read by the reference branch of GetReturnValueData, ahead of its switch.
	const FReferenceKind ReferenceKinds[] = {
		{EDynamicPortDataType::eSceneNode, TEXT("SceneNode"), &MakeKey<FSceneNodeData>, &AVornicTransformNode::StaticClass},
		{EDynamicPortDataType::eSequence, TEXT("Sequence"), &MakeKey<FSequenceData>, &AVornicAnimationSequence::StaticClass},
		{EDynamicPortDataType::eSceneState, TEXT("SceneState"), &MakeKey<FSceneStateData>, &AVornicSceneState::StaticClass},
		{EDynamicPortDataType::eVariable, TEXT("Variable"), &MakeKey<FVariableData>, &UEventsVariable::StaticClass},
		{EDynamicPortDataType::eMaterial, TEXT("Material"), &MakeKey<FMaterialData>, &AVornicMaterial::StaticClass},
	};

	// Declared ahead because LiveEntityOfKind needs it before the table search is defined.
	const FReferenceKind* FindReferenceKind(EDynamicPortDataType Type);

	// The live entity a reference of that type names, when it is of the type's kind (a material's
	// reference never yields a scene node); none otherwise.
	UObject* LiveEntityOfKind(const UVornicData* Data, const FVornicGUID& Key, EDynamicPortDataType Type)
	{
		const FReferenceKind* Kind = FindReferenceKind(Type);
		// A package ID of -1 means no package, which is also what ReadReferenceText stores for a
		// number it cannot hold. The key is checked in full, including that its package is
		// present, before the entity is looked up.
		if (!Kind || !IsValid(Data) || Key.PackageID == -1 || !Key.Guid.IsValid() || !Data->GetPackage(Key.PackageID))
		{
			return nullptr;
		}
		UObject* Entity = Data->GetUObjectEntity<UObject>(Key);
		return IsLiveObject(Entity) && Entity->IsA(Kind->ObjectClass()) ? Entity : nullptr;
	}

	// The reference of a live object of the kind's class; none for anything else.
	FVornicDynamicDataPtr ReferenceOf(const UObject* Object, const FReferenceKind& Reference)
	{
		if (!IsLiveObject(Object) || !Object->IsA(Reference.ObjectClass()))
		{
			return nullptr;
		}
		// Variables are identified by their own VariableGUID, so they must be handled before the
		// entity interface is tried. The class check above makes the static cast valid.
		if (Object->IsA(UEventsVariable::StaticClass()))
		{
			return Reference.Make(static_cast<const UEventsVariable*>(Object)->VariableGUID);
		}
		// The cast goes sideways from the object to an interface it may not implement, hence
		// dynamic_cast and the null result.
		const IVornicEntity* Entity = dynamic_cast<const IVornicEntity*>(Object);
		return Entity ? Reference.Make(Entity->GetEntityGuid()) : nullptr;
	}

	// A script's engine array as one array value: Element gives each element's value (none skips
	// it). An array of another element kind, or a userdata that is no array, gives an empty array.
	template <typename FElementValue>
	FVornicDynamicDataPtr ReadArray(lua_State* L, int Index, VornicLua::EArrayElement Kind, FElementValue&& Element)
	{
		TArray<FVornicDynamicDataPtr> Elements;
		const VornicLua::FArray* Array = VornicLua::ToArray(L, Index);
		if (Array && Array->Kind == Kind)
		{
			for (int32 Position = 0; Position < Array->Elements.Num(); ++Position)
			{
				// Skipping empty results closes the gaps: with three elements of which the second
				// is gone, the array value has two, and positions no longer match the script's
				// array.
				if (FVornicDynamicDataPtr Value = Element(*Array, Position))
				{
					Elements.Add(MoveTemp(Value));
				}
			}
		}
		return MakeDynamicData<FArrayData>(MoveTemp(Elements));
	}

	// Null means the type is not a reference kind. GetReturnValueData relies on that to choose
	// between references and plain values.
	const FReferenceKind* FindReferenceKind(EDynamicPortDataType Type)
	{
		for (const FReferenceKind& Each : ReferenceKinds)
		{
			if (Each.Type == Type)
			{
				return &Each;
			}
		}
		return nullptr;
	}

	// Reads the reference record an entity's Save writes: {"type": ..., "guid": ..., "package_id": ...}.
	FVornicDynamicDataPtr ReadReferenceText(const FString& Text, const FReferenceKind& Reference)
	{
		TSharedPtr<FJsonObject> Record;
		if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Record) || !Record)
		{
			return nullptr;
		}
		FString Kind;
		// The record's type only has to contain the kind name, in upper or lower case, so a longer
		// type name that includes "SceneNode" is accepted for a scene node port. A missing type or
		// another kind yields no value.
		if (!Record->TryGetStringField(TEXT("type"), Kind) || !Kind.Contains(Reference.Kind, ESearchCase::IgnoreCase))
		{
			return nullptr;
		}
		FString GuidText;
		Record->TryGetStringField(TEXT("guid"), GuidText);
		FGuid Guid;
		// Text that does not parse as a GUID still gives a reference, but with an invalid GUID,
		// which LiveEntityOfKind later resolves to nothing.
		if (!FGuid::Parse(GuidText, Guid))
		{
			Guid = FGuid();
		}
		// A record without package_id keeps 0. By the conversion below 2.9 becomes package 2,
		// while 3000000000 becomes -1. The range has to be tested before the cast, since casting a
		// double that does not fit is undefined.
		double PackageID = 0.0;
		Record->TryGetNumberField(TEXT("package_id"), PackageID);
		// Truncated toward zero; numbers a 32-bit key cannot hold are not a package.
		const int32 Package = std::isfinite(PackageID) && std::abs(PackageID) < 2147483648.0 ? int32(PackageID) : -1;
		return Reference.Make(FVornicGUID(Package, Guid));
	}

	// Every live user of the world in the user query manager's order (by peer id), as scripts
	// see "All".
	TArray<AVornicController*> AllUsersInOrder(const UWorld* World)
	{
		// The set drops duplicates but promises no useful order, so the order scripts see comes
		// from Ordered.
		TSet<TWeakObjectPtr<AVornicController>> Users;
		for (AVornicController* User : UVornicDynamicResponse::GetAllUsers(World))
		{
			Users.Add(User);
		}
		return UVornicUserQueryManager::Ordered(Users);
	}

	// The Lua integer form of a number result: 0 for a number without an exact integer value, low
	// 32 bits kept.
	int32 LuaInteger32(lua_State* L, int Index)
	{
		int IsInteger = 0;
		const lua_Integer Value = lua_tointegerx(L, Index, &IsInteger);
		// Going through unsigned types drops the high bits instead of clamping: 3.0 gives 3, 3.5
		// gives 0 and 4294967301 (2^32 + 5) gives 5.
		return IsInteger ? int32(uint32(uint64(Value))) : 0;
	}
}

// Source text for nodes stored without a script, keyed by node name in lower case. The table is
// built on first use and shared by all nodes. A function name in the text has to match the node's
// ScriptFunctionName, because CallScript finds the function by that name.
const TMap<FString, FString>& UVornicDynamicResponseScript::InternalScripts()
{
	static const TMap<FString, FString> Scripts = [] {
		TMap<FString, FString> Table;
		Table.Add(TEXT("device has attribute"), TEXT("function Response_Device_Attribute_Has(AttributeName)\n"
												  "  return VornicUtils:HasDeviceAttribute(AttributeName)\n"
												  "end\n"));
		Table.Add(TEXT("remove device attribute"), TEXT("function Response_Device_Attribute_Remove(AttributeName)\n"
													   "  VornicUtils:RemoveDeviceAttribute(AttributeName)\n"
													   "end\n"));
		Table.Add(TEXT("get device attribute (string)"), TEXT("function Response_Device_Attribute_String_Get(AttributeName)\n"
															 "  return assert(tostring(VornicUtils:GetDeviceAttribute(AttributeName)))\n"
															 "end\n"));
		Table.Add(TEXT("set device attribute (string)"), TEXT("function Response_Device_Attribute_String_Set(AttributeName, Value)\n"
															 "  VornicUtils:SetDeviceAttribute(AttributeName, assert(tostring(Value)))\n"
															 "end\n"));
		// Shows the two-step form. The first function clears bContinueExecution and names the
		// function that takes the answer, so CallScript parks the run. The second sets the flag
		// again, and its return value becomes the node's result.
		Table.Add(TEXT("add enterprise vr package to viewer"),
			TEXT("function Response_EnterpriseVRPackage_AddToViewer(Exec, URL)\n"
				 "  local ResourceUtils = VornicUtils:GetResourceUtils()\n"
				 "  Exec.bContinueExecution = false\n"
				 "  Exec.FunctionNameOverride = \"Response_EnterpriseVRPackage_AddToViewer_OnResponse\"\n"
				 "  ResourceUtils:AddEnterpriseVRPackageToViewer(URL, Exec.ExecutionContextID)\n"
				 "end\n"
				 "function Response_EnterpriseVRPackage_AddToViewer_OnResponse(Exec, bSuccess, Message)\n"
				 "  Exec.bContinueExecution = true\n"
				 "  return bSuccess\n"
				 "end\n"));
		return Table;
	}();
	return Scripts;
}

void UVornicDynamicResponseScript::FinalizeLoad()
{
	Super::FinalizeLoad();
	// A script stored with the node wins over the built-in one. If the name is not in the table
	// the source stays empty.
	if (Script.IsEmpty())
	{
		if (const FString* BuiltIn = InternalScripts().Find(NodeName.ToLower()))
		{
			Script = *BuiltIn;
		}
	}
}

// Releases what a call may still have lent out, before the base class tears the object down.
void UVornicDynamicResponseScript::BeginDestroy()
{
	ClearTempData();
	Super::BeginDestroy();
}

// The source runs before the inputs are resolved, so its top-level code takes effect even when a
// required input then prevents the call. Each input becomes a list of candidate values, and the
// function is called once for each combination of them.
void UVornicDynamicResponseScript::Execute(const FVornicExecutionContextPtr& Context)
{
	// With an event manager the script runs in the scene's Lua state, otherwise in UnLua's.
	// CallScript makes the same choice, so it finds the function defined here.
	lua_State* L = IsValid(EventManager) ? EventManager->GetLuaState() : UnLua::GetState();
	if (!L)
	{
		return;
	}
	VornicExecutionContextLua::Register(L);
	VornicLua::RegisterValueTypes(L);
	// The source runs again before every execution, so the function is defined anew each time.
	FString Error;
	bool bRan = false;
	{
		const FVornicExecutionContext::FScriptScope Numbering(this);
		// The scene's environment shows an error and tells the scene's error listeners.
		bRan = IsValid(EventManager) ? EventManager->RunLuaScript(Script, TCHAR_TO_UTF8(*ScriptFunctionName))
									 : UnLua::RunChunk(L, Script, Error, TCHAR_TO_UTF8(*ScriptFunctionName));
	}
	// A failed run does not end the execution. CallScript still looks the function up by name and
	// returns without output if there is none.
	if (!bRan && !IsValid(EventManager))
	{
		ReportScriptError(NodeName, Error);
	}

	const TArray<FVornicDynamicDataPtr> Inputs = ResolveDynamicData(Context);
	TArray<TArray<FVornicDynamicDataPtr>> Lists;
	Lists.Reserve(Inputs.Num());
	for (int32 Index = 0; Index < Inputs.Num(); ++Index)
	{
		const FVornicDynamicInputPort* Port = GetInputPort(Index);
		// Slice lets one input cause several calls, while Reduce and the default give a list of
		// exactly one, which may hold null. An input without a port is passed through as it is.
		switch (Port ? Port->AggregationPolicy : EPortAggregation::None)
		{
		case EPortAggregation::Slice:
			Lists.Add(Slice(Inputs[Index]));
			// A required input with nothing in it means no calls at all. For an optional one the
			// empty list stays, and GetNextArgsCombination passes null in its place.
			if (Lists.Last().IsEmpty() && Port->bRequired)
			{
				return;
			}
			break;
		case EPortAggregation::Reduce:
			Lists.Add({Reduce(Inputs[Index])});
			break;
		default:
			Lists.Add({Inputs[Index]});
			break;
		}
	}

	// A script can destroy this node while it runs, so the loop tests a weak pointer before each
	// further call. The lists, cursors and arguments are locals and do not depend on the node.
	const TWeakObjectPtr<UVornicDynamicResponseScript> Self(this);
	TArray<int32> Cursors;
	Cursors.SetNumZeroed(Lists.Num());
	TArray<FVornicDynamicDataPtr> Arguments;
	bool bMore = true;
	while (bMore && Self.IsValid())
	{
		// The return value tells whether another combination follows the one just built, so the
		// call comes before the test. With no inputs the function is still called once, without
		// arguments.
		bMore = GetNextArgsCombination(Lists, Arguments, Cursors);
		CallScript(Context, Arguments, true);
	}
}

// Counts through the lists like an odometer whose first wheel turns fastest. Lists of 2 and 3
// values give six combinations: (0,0), (1,0), (0,1), (1,1), (0,2), (1,2). Cursors hold the
// position between calls and must start at zero.
bool UVornicDynamicResponseScript::GetNextArgsCombination(const TArray<TArray<FVornicDynamicDataPtr>>& Lists, TArray<FVornicDynamicDataPtr>& Arguments,
	TArray<int32>& Cursors)
{
	Cursors.SetNumZeroed(Lists.Num());
	Arguments.Reset(Lists.Num());
	for (int32 Index = 0; Index < Lists.Num(); ++Index)
	{
		// An empty list has no element 0, so its argument is null.
		Arguments.Add(Lists[Index].IsValidIndex(Cursors[Index]) ? Lists[Index][Cursors[Index]] : nullptr);
	}
	for (int32 Index = 0; Index < Lists.Num(); ++Index)
	{
		// Max with 1 makes an empty list count as one step, so it neither stops the others nor
		// multiplies the calls. A wheel that can advance ends the step. One that is full returns
		// to 0 and carries to the next list, and a carry past the last list means this was the
		// final combination.
		if (++Cursors[Index] < FMath::Max(1, Lists[Index].Num()))
		{
			return true;
		}
		Cursors[Index] = 0;
	}
	return false;
}

// Makes one call of the script function and passes its results on. Execute sets bFirstCall for
// each combination. A resumed run passes false, with the parked context as Context, so that the
// inputs of its first call can be found again.
void UVornicDynamicResponseScript::CallScript(const FVornicExecutionContextPtr& Context, TArray<FVornicDynamicDataPtr> Arguments, bool bFirstCall)
{
	lua_State* L = IsValid(EventManager) ? EventManager->GetLuaState() : UnLua::GetState();
	if (!L || !Context)
	{
		return;
	}
	// An operation that answers at once, before the run is parked below, keeps its answer for it.
	const UVornicLuaExecutionManager::FCallScope Call(IsValid(LuaExecutionManager) ? LuaExecutionManager : nullptr);
	const FString FunctionName = Context->FunctionNameOverride.IsEmpty() ? ScriptFunctionName : Context->FunctionNameOverride;
	// The override names a function whose arguments need not match the input ports. For it the
	// ports are not used to validate, and values are pushed by their own type.
	const bool bOwnFunction = FunctionName.Equals(ScriptFunctionName, ESearchCase::IgnoreCase);
	if (bOwnFunction)
	{
		for (int32 Index = 0; Index < Arguments.Num(); ++Index)
		{
			// A rejected argument drops this combination only; Execute goes on with the next one.
			if (!ValidateData(L, Index, Arguments[Index]))
			{
				return;
			}
		}
	}

	// The stack height is remembered so that each later exit can restore it. The state is shared,
	// so leftover values would pile up from call to call.
	const int Base = lua_gettop(L);
	lua_getglobal(L, TCHAR_TO_UTF8(*FunctionName));
	if (!lua_isfunction(L, -1))
	{
		lua_settop(L, Base);
		return;
	}
	VornicExecutionContextLua::Register(L);

	const FVornicExecutionContextPtr Next = FVornicExecutionContext::Continue(this, Context);
	Next->OwningNode = this;
	if (bScriptControlExecution)
	{
		// A first call is its own origin and keeps its arguments. A resumed call inherits the
		// origin from the parked context, so a run parked several times still leads back to the
		// original inputs.
		Next->FirstCallContext = bFirstCall ? Next : Context->FirstCallContext;
		if (bFirstCall)
		{
			Next->InputData = Arguments;
		}
		if (IsValid(LuaExecutionManager))
		{
			// The incoming context is taken out of the manager before the script runs. If the
			// script parks again, the new context is added after the call.
			LuaExecutionManager->RemoveExecutionContext(Context->ExecutionContextID);
		}
	}

	for (int32 Index = 0; Index < Arguments.Num(); ++Index)
	{
		// Slot 0 is replaced by the context object, so a caller that resumes the run has to leave
		// that slot for it. Arguments (execution, "door", 3) reach the script as f(Exec, "door",
		// 3) here, and as f("door", 3) when the script does not control execution.
		if (bScriptControlExecution && Index == 0)
		{
			VornicExecutionContextLua::Push(L, Next);
		}
		else
		{
			PushData(L, Index, Arguments[Index], bOwnFunction);
		}
	}
	// Counted from the stack and not from Arguments, because an execution value pushes nothing.
	// The 1 taken off is the function itself.
	const int NumArgs = lua_gettop(L) - Base - 1;
	FString Error;
	bool bCalled = false;
	{
		const FVornicExecutionContext::FScriptScope Numbering(this);
		bCalled = IsValid(EventManager) ? EventManager->CallLuaFunction(NumArgs, LUA_MULTRET, &Error) : UnLua::ProtectedCall(L, NumArgs, LUA_MULTRET, Error);
	}
	if (!bCalled)
	{
		// The error path must release the lent values too, since the normal release further down
		// is not reached.
		ClearTempData();
		UE_LOG(LogTemp, Warning, TEXT("Script response %s: %s"), *NodeName, *Error);
		lua_settop(L, Base);
		return;
	}

	// The call has replaced the function and its arguments with the results, so whatever lies
	// above Base is a result and the first one sits at Base + 1.
	const int32 NumResults = lua_gettop(L) - Base;
	const FVornicExecutionContextPtr FirstCall = Next->FirstCallContext.Pin();
	TArray<FVornicDynamicDataPtr> Outputs;
	Outputs.Reserve(OutputPorts.Num());
	for (const FVornicDynamicOutputPortPtr& Output : OutputPorts)
	{
		if (!Output)
		{
			// A null placeholder keeps Outputs aligned with OutputPorts, since the values are
			// stored by port position.
			Outputs.Add(nullptr);
		}
		else if (Output->Type == EDynamicPortDataType::eExecution)
		{
			Outputs.Add(Output->Data);
		}
		else if (Output->DataSource == EPortDataSource::Script)
		{
			Outputs.Add(GetReturnValueData(L, Base + 1, NumResults, Output->SourceIndex, Output->Type));
		}
		else if (Output->DataSource == EPortDataSource::Input)
		{
			// After a resumed call Arguments holds the answer, not the node's inputs, so a port
			// that forwards an input reads from the first call. If that context is gone, the
			// current arguments are used.
			const TArray<FVornicDynamicDataPtr>& Source =
				bScriptControlExecution && Next->bContinueExecution && FirstCall ? FirstCall->InputData : Arguments;
			Outputs.Add(Source.IsValidIndex(Output->SourceIndex) ? Source[Output->SourceIndex] : nullptr);
		}
		else
		{
			Outputs.Add(nullptr);
		}
	}
	// The lent colours and transforms are released only now: a script may hand one back as a result.
	ClearTempData();
	lua_settop(L, Base);

	// A parked run fires nothing, and the outputs just gathered are dropped. They are gathered
	// afresh when the run is resumed.
	if (!Next->bContinueExecution)
	{
		if (IsValid(LuaExecutionManager))
		{
			LuaExecutionManager->AddExecutionContext(Next);
		}
		return;
	}
	// The flow goes on only if the first output port is an execution port. The outputs are stored
	// under this node's GUID before the broadcast, so that nodes reached by it can already read
	// them.
	const FVornicDynamicOutputPort* First = GetOutputPort(0);
	if (First && First->Type == EDynamicPortDataType::eExecution)
	{
		Next->NodeData.Add(NodeGUID, MoveTemp(Outputs));
		First->ExecuteDelegate.Broadcast(Next);
	}
}

// Decides whether a value is good enough for a required port; an optional port accepts anything,
// null included. References are looked up again here, because the object may have gone since the
// value was made.
bool UVornicDynamicResponseScript::ValidateData(lua_State* /*L*/, int32 InputIndex, const FVornicDynamicDataPtr& Value) const
{
	const FVornicDynamicInputPort* Port = GetInputPort(InputIndex);
	if (!Port || !Port->bRequired)
	{
		return true;
	}
	if (!Value)
	{
		return false;
	}
	switch (Value->GetType())
	{
	case EDynamicPortDataType::eSceneNode:
	case EDynamicPortDataType::eMaterial:
	case EDynamicPortDataType::eSceneState:
	case EDynamicPortDataType::eSequence:
		return LiveEntityOfKind(Data, static_cast<const FVornicKeyData&>(*Value).Reference, Value->GetType()) != nullptr;
	case EDynamicPortDataType::eVariable:
	{
		const UEventsVariable* Variable =
			IsValid(EventManager) ? EventManager->GetVariableByGUID(static_cast<const FVariableData&>(*Value).Reference) : nullptr;
		if (!IsLiveObject(Variable))
		{
			return false;
		}
		if (Port->Type == EDynamicPortDataType::eNumber)
		{
			return Variable->GetType() == EVariableType::NUMBER;
		}
		// A number variable also suits a text port, because PushData writes the number out as
		// text. The reverse does not hold: a text variable on a number port is rejected.
		if (Port->Type == EDynamicPortDataType::eString)
		{
			return Variable->GetType() == EVariableType::STRING || Variable->GetType() == EVariableType::NUMBER;
		}
		return true;
	}
	case EDynamicPortDataType::eString:
	case EDynamicPortDataType::eInteger:
	case EDynamicPortDataType::eBoolean:
	case EDynamicPortDataType::eExecution:
	case EDynamicPortDataType::eNumber:
	case EDynamicPortDataType::eMediaAction:
	case EDynamicPortDataType::eStringOption:
	case EDynamicPortDataType::eUserReference:
	case EDynamicPortDataType::eColor:
	case EDynamicPortDataType::eTransform:
		return true;
	case EDynamicPortDataType::eUser:
		return IsLiveObject(static_cast<const FPlayerControllerData&>(*Value).Controller.Get());
	case EDynamicPortDataType::eUserQuery:
		return IsValid(UserQueryManager) && UserQueryManager->GetQuery(static_cast<const FUserQueryData&>(*Value).Reference).IsValid();
	case EDynamicPortDataType::eJsonObject:
		return static_cast<const FJsonObjectData&>(*Value).Value.IsValid();
	case EDynamicPortDataType::eJsonArray:
		return static_cast<const FJsonArrayData&>(*Value).Value.IsValid();
	case EDynamicPortDataType::eGenericUObjectPointer:
		return IsLiveObject(static_cast<const FGenericUObjectPointerData&>(*Value).Object.Get());
	default:
		return false;
	}
}

// Pushes one Lua value for each argument except an execution value, which pushes none. Cases that
// return have pushed their value, and those that break end in the nil at the bottom, which keeps
// later arguments in place.
void UVornicDynamicResponseScript::PushData(lua_State* L, int32 InputIndex, const FVornicDynamicDataPtr& Value, bool bUseDeclaredType)
{
	if (!Value)
	{
		lua_pushnil(L);
		return;
	}
	const FVornicDynamicInputPort* Port = GetInputPort(InputIndex);
	// The declared type matters for integers, numbers and variables: integer 7 on a text port
	// arrives as "7", and on other ports as the number 7.
	const EDynamicPortDataType Declared = bUseDeclaredType && Port ? Port->Type : Value->GetType();
	switch (Value->GetType())
	{
	case EDynamicPortDataType::eExecution:
		return;
	case EDynamicPortDataType::eString:
		PushText(L, static_cast<const FStringData&>(*Value).Value);
		return;
	case EDynamicPortDataType::eStringOption:
		PushText(L, static_cast<const FStringOptionData&>(*Value).Value);
		return;
	case EDynamicPortDataType::eBoolean:
		lua_pushboolean(L, static_cast<const FBooleanData&>(*Value).Value);
		return;
	case EDynamicPortDataType::eInteger:
	{
		const int32 Integer = static_cast<const FIntegerData&>(*Value).Value;
		if (Declared == EDynamicPortDataType::eString)
		{
			PushText(L, FString::Printf(TEXT("%d"), Integer));
		}
		else
		{
			lua_pushinteger(L, lua_Integer(Integer));
		}
		return;
	}
	case EDynamicPortDataType::eNumber:
	{
		const double Number = static_cast<const FDoubleData&>(*Value).Value;
		if (Declared == EDynamicPortDataType::eString)
		{
			PushText(L, VornicShortNumberText(Number));
		}
		else
		{
			lua_pushnumber(L, Number);
		}
		return;
	}
	case EDynamicPortDataType::eSceneNode:
	case EDynamicPortDataType::eSceneState:
	case EDynamicPortDataType::eMaterial:
	case EDynamicPortDataType::eSequence:
		VornicLua::PushObject(L, LiveEntityOfKind(Data, static_cast<const FVornicKeyData&>(*Value).Reference, Value->GetType()));
		return;
	case EDynamicPortDataType::eUser:
		VornicLua::PushObject(L, static_cast<const FPlayerControllerData&>(*Value).Controller.Get());
		return;
	case EDynamicPortDataType::eGenericUObjectPointer:
		VornicLua::PushObject(L, static_cast<const FGenericUObjectPointerData&>(*Value).Object.Get());
		return;
	case EDynamicPortDataType::eSceneNodeQuery:
	{
		// A copy of the current members; a member that is gone reads as nil.
		const FVornicGUID& Key = static_cast<const FSceneNodeQueryData&>(*Value).Reference;
		// A query that no longer exists gives nil instead of an empty array.
		if (!IsValid(QueryManager) || !QueryManager->GetQuery(Key))
		{
			break;
		}
		VornicLua::PushArray(L, VornicLua::FArray::OfObjects(AVornicTransformNode::StaticClass(), QueryManager->GetQueryResults(Key)));
		return;
	}
	case EDynamicPortDataType::eUserReference:
	{
		const FString& Users = static_cast<const FUserReferenceData&>(*Value).Value;
		if (Users.Equals(TEXT("Host"), ESearchCase::IgnoreCase))
		{
			VornicLua::PushObject(L, GetHostUser(GetWorld()));
			return;
		}
		if (Users.Equals(TEXT("All"), ESearchCase::IgnoreCase))
		{
			VornicLua::PushArray(L, VornicLua::FArray::OfObjects(AVornicController::StaticClass(), AllUsersInOrder(GetWorld())));
			return;
		}
		break;
	}
	case EDynamicPortDataType::eUserQuery:
	{
		const TSharedPtr<FVornicUserQuery> Query =
			IsValid(UserQueryManager) ? UserQueryManager->GetQuery(static_cast<const FUserQueryData&>(*Value).Reference) : nullptr;
		if (!Query)
		{
			break;
		}
		VornicLua::PushArray(L, VornicLua::FArray::OfObjects(AVornicController::StaticClass(), Query->GetMembers()));
		return;
	}
	case EDynamicPortDataType::eColor:
	{
		// The script sees the colour opaque; the copy is lent for this call only.
		const FLinearColor& Color = static_cast<const FColorData&>(*Value).Value;
		const TSharedPtr<VornicLua::FStructValue> Lent = MakeShared<VornicLua::FStructValue>(TBaseStructure<FLinearColor>::Get());
		*Lent->As<FLinearColor>() = FLinearColor(Color.R, Color.G, Color.B, 1.0f);
		// The list keeps the struct alive through the call. It is a copy with alpha 1, so what the
		// script does to it leaves the graph's colour alone.
		TempLuaColors.Add(Lent);
		VornicLua::PushStructRef(L, Lent);
		return;
	}
	case EDynamicPortDataType::eTransform:
	{
		const TSharedPtr<VornicLua::FStructValue> Lent =
			MakeShared<VornicLua::FStructValue>(TBaseStructure<FTransform>::Get(), &static_cast<const FTransformData&>(*Value).Value);
		TempLuaTransforms.Add(Lent);
		VornicLua::PushStructRef(L, Lent);
		return;
	}
	case EDynamicPortDataType::eJsonObject:
	{
		// The script works on the graph's own object through a wrapper kept for the call (this node's,
		// marked for the collector once the call ends).
		const TSharedPtr<FJsonObject>& Object = static_cast<const FJsonObjectData&>(*Value).Value;
		if (!Object)
		{
			break;
		}
		UVornicLuaJsonObject* Wrapper = NewObject<UVornicLuaJsonObject>(this);
		Wrapper->Object = Object;
		TempLuaUObjects.Add(Wrapper);
		VornicLua::PushObject(L, Wrapper);
		return;
	}
	case EDynamicPortDataType::eJsonArray:
	{
		const TSharedPtr<VornicLuaJson::FList>& List = static_cast<const FJsonArrayData&>(*Value).Value;
		// The wrapper stores a shared reference, which cannot be null, so the list must be tested
		// before the conversion.
		if (!List)
		{
			break;
		}
		UVornicLuaJsonArray* Wrapper = NewObject<UVornicLuaJsonArray>(this);
		Wrapper->List = List.ToSharedRef();
		TempLuaUObjects.Add(Wrapper);
		VornicLua::PushObject(L, Wrapper);
		return;
	}
	case EDynamicPortDataType::eVariable:
	{
		UEventsVariable* Variable =
			IsValid(EventManager) ? EventManager->GetVariableByGUID(static_cast<const FVariableData&>(*Value).Reference) : nullptr;
		if (!IsLiveObject(Variable))
		{
			break;
		}
		// The variable object itself is handed over only for a port declared as a variable, or for
		// an override function. Other ports get its current value, and a mismatch, such as a text
		// variable on a number port, gives nil.
		if (Declared == EDynamicPortDataType::eVariable)
		{
			VornicLua::PushObject(L, Variable);
			return;
		}
		const EVariableType Type = Variable->GetType();
		if (Declared == EDynamicPortDataType::eString && Type == EVariableType::STRING)
		{
			PushText(L, Variable->GetStringValue());
			return;
		}
		if (Declared == EDynamicPortDataType::eString && Type == EVariableType::NUMBER)
		{
			PushText(L, VornicShortNumberText(Variable->GetNumberValue()));
			return;
		}
		if (Declared == EDynamicPortDataType::eInteger && Type == EVariableType::NUMBER)
		{
			// Truncated toward zero; a value a 32-bit integer cannot hold gives nil.
			const double Number = std::trunc(Variable->GetNumberValue());
			// Testing the truncated value lets 2147483647.9 through as 2147483647, while
			// 3000000000 and NaN give nil.
			if (std::isfinite(Number) && Number >= double(MIN_int32) && Number <= double(MAX_int32))
			{
				lua_pushinteger(L, lua_Integer(int32(Number)));
				return;
			}
			break;
		}
		if (Declared == EDynamicPortDataType::eNumber && Type == EVariableType::NUMBER)
		{
			lua_pushnumber(L, Variable->GetNumberValue());
			return;
		}
		break;
	}
	default:
		break;
	}
	lua_pushnil(L);
}

// Turns one script result into a port value, or null if its Lua type does not suit the port.
// Nothing is coerced between text and numbers: the string "5" on a number port gives null.
FVornicDynamicDataPtr UVornicDynamicResponseScript::GetReturnValueData(lua_State* L, int32 FirstResult, int32 NumResults, int32 ResultIndex,
	EDynamicPortDataType PortType) const
{
	if (!L || ResultIndex < 0 || ResultIndex >= NumResults)
	{
		return nullptr;
	}
	// ResultIndex counts from 0. With FirstResult 5 and two results, index 1 reads stack slot 6.
	const int Index = FirstResult + ResultIndex;
	const int LuaType = lua_type(L, Index);
	if (const FReferenceKind* Reference = FindReferenceKind(PortType))
	{
		if (LuaType == LUA_TUSERDATA)
		{
			// A single object is tried first. If it is not a live object of the port's class, the
			// userdata is read as an array, so a wrong object ends up as an empty array and not as
			// null.
			if (FVornicDynamicDataPtr Single = ReferenceOf(VornicLua::ToObject(L, Index), *Reference))
			{
				return Single;
			}
			return ReadArray(L, Index, VornicLua::EArrayElement::Object,
				[Reference](const VornicLua::FArray& Array, int32 Position) { return ReferenceOf(Array.ObjectAt(Position), *Reference); });
		}
		if (LuaType != LUA_TSTRING)
		{
			return nullptr;
		}
		const FString Text = LuaText(L, Index);
		if (Text.IsEmpty())
		{
			// An empty text names no scene node; for the other kinds it is no value.
			return PortType == EDynamicPortDataType::eSceneNode ? Reference->Make(FVornicGUID()) : nullptr;
		}
		return ReadReferenceText(Text, *Reference);
	}
	switch (PortType)
	{
	case EDynamicPortDataType::eString:
		if (LuaType == LUA_TUSERDATA)
		{
			return ReadArray(L, Index, VornicLua::EArrayElement::Text,
				[](const VornicLua::FArray& Array, int32 Position) { return MakeDynamicData<FStringData>(Array.Elements[Position].Text); });
		}
		return LuaType == LUA_TSTRING ? MakeDynamicData<FStringData>(LuaText(L, Index)) : nullptr;
	case EDynamicPortDataType::eInteger:
		if (LuaType == LUA_TUSERDATA)
		{
			// Low 32 bits kept, as for a number result.
			return ReadArray(L, Index, VornicLua::EArrayElement::Integer, [](const VornicLua::FArray& Array, int32 Position) {
				return MakeDynamicData<FIntegerData>(int32(uint32(uint64(Array.Elements[Position].Integer))));
			});
		}
		return LuaType == LUA_TNUMBER ? MakeDynamicData<FIntegerData>(LuaInteger32(L, Index)) : nullptr;
	case EDynamicPortDataType::eBoolean:
		return LuaType == LUA_TBOOLEAN ? MakeDynamicData<FBooleanData>(lua_toboolean(L, Index) != 0) : nullptr;
	case EDynamicPortDataType::eNumber:
		return LuaType == LUA_TNUMBER ? MakeDynamicData<FDoubleData>(double(lua_tonumber(L, Index))) : nullptr;
	case EDynamicPortDataType::eUser:
	{
		if (LuaType != LUA_TUSERDATA)
		{
			return nullptr;
		}
		AVornicController* Controller = Cast<AVornicController>(VornicLua::ToObject(L, Index));
		// A controller that is gone falls through to the array reading and gives an empty array.
		if (IsLiveObject(Controller))
		{
			return MakeDynamicData<FPlayerControllerData>(Controller);
		}
		// A user that is gone stays in the list as a user value without a controller.
		return ReadArray(L, Index, VornicLua::EArrayElement::Object, [](const VornicLua::FArray& Array, int32 Position) {
			AVornicController* Element = Cast<AVornicController>(Array.ObjectAt(Position));
			return MakeDynamicData<FPlayerControllerData>(IsLiveObject(Element) ? Element : nullptr);
		});
	}
	case EDynamicPortDataType::eColor:
	{
		const VornicLua::FStructValue* Color = LuaType == LUA_TUSERDATA ? VornicLua::ToStruct(L, Index, TBaseStructure<FLinearColor>::Get()) : nullptr;
		return Color ? MakeDynamicData<FColorData>(*Color->As<FLinearColor>()) : nullptr;
	}
	case EDynamicPortDataType::eTransform:
	{
		const VornicLua::FStructValue* Transform = LuaType == LUA_TUSERDATA ? VornicLua::ToStruct(L, Index, TBaseStructure<FTransform>::Get()) : nullptr;
		return Transform ? MakeDynamicData<FTransformData>(*Transform->As<FTransform>()) : nullptr;
	}
	case EDynamicPortDataType::eJsonObject:
	{
		const UVornicLuaJsonObject* Wrapper = LuaType == LUA_TUSERDATA ? Cast<UVornicLuaJsonObject>(VornicLua::ToObject(L, Index)) : nullptr;
		// The wrapper has to be live, so this must run before ClearTempData marks the call's
		// wrappers as garbage.
		return IsLiveObject(Wrapper) && Wrapper->Object ? MakeDynamicData<FJsonObjectData>(Wrapper->Object) : nullptr;
	}
	case EDynamicPortDataType::eJsonArray:
	{
		const UVornicLuaJsonArray* Wrapper = LuaType == LUA_TUSERDATA ? Cast<UVornicLuaJsonArray>(VornicLua::ToObject(L, Index)) : nullptr;
		return IsLiveObject(Wrapper) ? MakeDynamicData<FJsonArrayData>(TSharedPtr<VornicLuaJson::FList>(Wrapper->List)) : nullptr;
	}
	default:
		return nullptr;
	}
}

// Value must be a non-null user query, since the cast is unchecked. Slice and Reduce test the type
// before they call this.
TArray<AVornicController*> UVornicDynamicResponseScript::UserQueryMembers(const FVornicDynamicDataPtr& Value) const
{
	const TSharedPtr<FVornicUserQuery> Query =
		IsValid(UserQueryManager) ? UserQueryManager->GetQuery(static_cast<const FUserQueryData&>(*Value).Reference) : nullptr;
	return Query ? Query->GetMembers() : TArray<AVornicController*>();
}

// Opens a collection into its elements, one script call each. A value that is not a collection
// becomes a list of one, and null an empty list.
TArray<FVornicDynamicDataPtr> UVornicDynamicResponseScript::Slice(const FVornicDynamicDataPtr& Value) const
{
	TArray<FVornicDynamicDataPtr> Elements;
	if (!Value)
	{
		return Elements;
	}
	switch (Value->GetType())
	{
	case EDynamicPortDataType::eSceneNodeQuery:
		if (IsValid(QueryManager) && QueryManager->GetQuery(static_cast<const FSceneNodeQueryData&>(*Value).Reference))
		{
			for (AVornicTransformNode* Node : QueryManager->GetQueryResults(static_cast<const FSceneNodeQueryData&>(*Value).Reference))
			{
				if (IsLiveObject(Node))
				{
					Elements.Add(MakeDynamicData<FSceneNodeData>(Node->GetEntityGuid()));
				}
			}
		}
		return Elements;
	case EDynamicPortDataType::eUserReference:
	{
		const FString& Users = static_cast<const FUserReferenceData&>(*Value).Value;
		if (Users.Equals(TEXT("Host"), ESearchCase::IgnoreCase))
		{
			// The host entry is added even if there is no host. On a required port ValidateData
			// then rejects it, since its controller is not live.
			Elements.Add(MakeDynamicData<FPlayerControllerData>(GetHostUser(GetWorld())));
		}
		else if (Users.Equals(TEXT("All"), ESearchCase::IgnoreCase))
		{
			for (AVornicController* Controller : AllUsersInOrder(GetWorld()))
			{
				Elements.Add(MakeDynamicData<FPlayerControllerData>(Controller));
			}
		}
		return Elements;
	}
	case EDynamicPortDataType::eUserQuery:
		for (AVornicController* User : UserQueryMembers(Value))
		{
			if (IsLiveObject(User))
			{
				Elements.Add(MakeDynamicData<FPlayerControllerData>(User));
			}
		}
		return Elements;
	case EDynamicPortDataType::eArray:
		for (const FVornicDynamicDataPtr& Element : static_cast<const FArrayData&>(*Value).Elements)
		{
			// Null elements are dropped here, so an array of nulls counts as empty for a required
			// port.
			if (Element)
			{
				Elements.Add(Element);
			}
		}
		return Elements;
	default:
		Elements.Add(Value);
		return Elements;
	}
}

// Takes the first element of a collection so that the port adds no further calls. Other values
// pass through unchanged.
FVornicDynamicDataPtr UVornicDynamicResponseScript::Reduce(const FVornicDynamicDataPtr& Value) const
{
	if (!Value)
	{
		return nullptr;
	}
	switch (Value->GetType())
	{
	case EDynamicPortDataType::eSceneNodeQuery:
	{
		const TArray<AVornicTransformNode*> Members =
			IsValid(QueryManager) ? QueryManager->GetQueryResults(static_cast<const FSceneNodeQueryData&>(*Value).Reference) : TArray<AVornicTransformNode*>();
		// Only the first member is considered: if it is no longer live the result is null, even
		// when later members are.
		return !Members.IsEmpty() && IsLiveObject(Members[0]) ? MakeDynamicData<FSceneNodeData>(Members[0]->GetEntityGuid()) : nullptr;
	}
	case EDynamicPortDataType::eUserReference:
		// The reference text is not looked at, so "All" is reduced to the host as well.
		return MakeDynamicData<FPlayerControllerData>(GetHostUser(GetWorld()));
	case EDynamicPortDataType::eUserQuery:
	{
		const TArray<AVornicController*> Members = UserQueryMembers(Value);
		// An empty query gives null, but a first member that is gone gives a user value without a
		// controller.
		return Members.IsEmpty() ? nullptr : MakeDynamicData<FPlayerControllerData>(IsLiveObject(Members[0]) ? Members[0] : nullptr);
	}
	case EDynamicPortDataType::eArray:
	{
		const TArray<FVornicDynamicDataPtr>& Elements = static_cast<const FArrayData&>(*Value).Elements;
		return Elements.IsEmpty() ? nullptr : Elements[0];
	}
	default:
		return Value;
	}
}

// Ends the loan of everything PushData handed out. It must follow the reading of the results, and
// it does no harm when the lists are already empty.
void UVornicDynamicResponseScript::ClearTempData()
{
	while (!TempLuaColors.IsEmpty())
	{
		TempLuaColors.Pop();
	}
	TempLuaTransforms.Empty();
	// The call's wrappers end with it, and the graph's data they shared is theirs no longer.
	for (UObject* Wrapper : TempLuaUObjects)
	{
		if (Wrapper)
		{
			// A script may have kept the wrapper in a global. Once marked, it fails IsValid and so
			// is no longer accepted as a result.
			Wrapper->MarkAsGarbage();
		}
	}
	TempLuaUObjects.Empty();
}
