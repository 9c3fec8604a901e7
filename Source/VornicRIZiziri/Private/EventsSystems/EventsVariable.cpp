/*
 * Holds the value of one typed scene variable and keeps its copies in the scene's Lua globals and
 * ExprTk symbols in step. A write comes from an expression, a text or a typed setter; a change is
 * then shown, mirrored, traced and told to Listeners, mostly through AnnounceChange.
 * OnValueWritten also fires for writes that leave the value as it was, while SetValueSilently
 * fires nothing. The event manager is held weakly and gives access to both script engines, so
 * without it expression writes do nothing and the mirrors are skipped.
 */
#include "EventsSystems/EventsVariable.h"

#include "Data/VornicData.h"
#include "Engine/Engine.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicRoomClock.h"
#include "EventsSystems/VornicTemplateDublicationContext.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "Collab/VornicCollab.h"
#include "Misc/CString.h"
#include "Misc/CommandLine.h"
#include "Misc/DateTime.h"
#include "Misc/Parse.h"
#include "UObject/Package.h"
#include "UnLua.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <lua.hpp>
#include "Misc/CommandLineOptions.h"

// The command-line options read here (listed for --help and the unknown-option check).
static const FCommandLineOptions::FRegistration GVariableOptions(TEXT("Diagnostics"), 130,
	{
		{TEXT("showvarchanges"), nullptr, TEXT("log every change of a scene variable")},
	});

namespace
{
	// The C library's reading of the number at the start of the text (leading blanks, a sign).
	double LeadingNumber(const FString& Text)
	{
		const FTCHARToUTF8 Utf8(*Text);
		return FCStringAnsi::Atod(Utf8.Get());
	}

	// Reads the leading digits only and holds the result to 32 bits: "2.9" gives 2, "1e3" gives 1,
	// "99999999999" gives 2147483647 and a text without a number gives 0.
	int32 LeadingInteger(const FString& Text)
	{
		const FTCHARToUTF8 Utf8(*Text);
		const long long Parsed = std::strtoll(Utf8.Get(), nullptr, 10);
		return Parsed > MAX_int32 ? MAX_int32 : Parsed < MIN_int32 ? MIN_int32 : int32(Parsed);
	}

	// Truncates toward zero into 32 bits; out-of-range and non-finite numbers are held at the ends
	// (NaN gives 0).
	int32 TruncateToInt32(double Number)
	{
		if (Number != Number)
		{
			return 0;
		}
		// The ends are tested before the cast because casting a double outside the int32 range is
		// undefined behaviour. Inside the range the cast drops the fraction, so -2.7 gives -2.
		if (Number >= 2147483647.0)
		{
			return MAX_int32;
		}
		if (Number <= -2147483648.0)
		{
			return MIN_int32;
		}
		return int32(Number);
	}

	// Lua conversion of a number to a 32-bit integer: a float without an exact integer value gives 0.
	int32 LuaInteger(lua_State* L, int Index)
	{
		lua_Integer Integer = 0;
		if (lua_isinteger(L, Index))
		{
			Integer = lua_tointeger(L, Index);
		}
		else
		{
			int bExact = 0;
			Integer = lua_tointegerx(L, Index, &bExact);
			if (!bExact)
			{
				Integer = 0;
			}
		}
		// Keeps the low 32 bits instead of holding at the ends as TruncateToInt32 does: 4294967297
		// becomes 1.
		return int32(uint32(uint64(Integer)));
	}
}

// Value ---------------------------------------------------------------------------------------------

bool FVornicVariableValue::operator==(const FVornicVariableValue& Other) const
{
	if (Kind != Other.Kind)
	{
		return false;
	}
	switch (Kind)
	{
	case EKind::Integer:
		return Integer == Other.Integer;
	case EKind::Number:
		// Compares the bits, not the numbers: a NaN equals the same NaN, so storing it again is no
		// change, while 0.0 and -0.0 count as different.
		return std::memcmp(&Number, &Other.Number, sizeof(double)) == 0;
	case EKind::Text:
		return Text.Equals(Other.Text, ESearchCase::CaseSensitive);
	default:
		return true;
	}
}

// Reads a value of any kind as a number, so callers need not check the stored kind against the
// variable's type. The text "3.5 m" gives 3.5, and a text without a leading number gives 0.
double FVornicVariableValue::AsNumber() const
{
	switch (Kind)
	{
	case EKind::Integer:
		return double(Integer);
	case EKind::Number:
		return Number;
	case EKind::Text:
		return LeadingNumber(Text);
	default:
		return 0.0;
	}
}

// Text forms ----------------------------------------------------------------------------------------

FVornicVariableValue UEventsVariable::ParsedValue(const FString& Text) const
{
	FVornicVariableValue Parsed;
	switch (VariableType)
	{
	case EVariableType::INTEGER:
		Parsed.Kind = FVornicVariableValue::EKind::Integer;
		Parsed.Integer = LeadingInteger(Text);
		break;
	case EVariableType::NUMBER:
	case EVariableType::TIME:
		Parsed.Kind = FVornicVariableValue::EKind::Number;
		Parsed.Number = LeadingNumber(Text);
		break;
	// STRING and BOOL both land here: a BOOL variable is kept as text, which is why the ExprTk
	// bindings below register it as a string.
	default:
		Parsed.Kind = FVornicVariableValue::EKind::Text;
		Parsed.Text = Text;
		break;
	}
	return Parsed;
}

FString UEventsVariable::ValueToString() const
{
	switch (VariableType)
	{
	case EVariableType::INTEGER:
		return FString::FromInt(GetIntegerValue());
	case EVariableType::NUMBER:
	case EVariableType::TIME:
		return FString::SanitizeFloat(Value.AsNumber());
	default:
		return Value.Kind == FVornicVariableValue::EKind::Text ? Value.Text : FString();
	}
}

void UEventsVariable::ParseFromString(const FString& Text)
{
	Value = ParsedValue(Text);
}

int32 UEventsVariable::GetIntegerValue() const
{
	// A value of another kind goes through a double first and is then truncated, so a stored 2.9
	// reads as 2.
	return Value.Kind == FVornicVariableValue::EKind::Integer ? Value.Integer : TruncateToInt32(Value.AsNumber());
}

// Compares under the rules of the variable's type instead of by spelling, so a number variable
// holding 1 has the value "1.0" as well as "1".
bool UEventsVariable::HasValue(const FString& Text) const
{
	switch (VariableType)
	{
	case EVariableType::NUMBER:
	case EVariableType::TIME:
	{
		const double Mine = Value.AsNumber();
		const double Other = LeadingNumber(Text);
		// NaN is unequal to itself, so the second half is needed for a variable holding NaN to
		// count as having the text of a NaN.
		return Mine == Other || (Mine != Mine && Other != Other);
	}
	case EVariableType::INTEGER:
		return LeadingInteger(ValueToString()) == LeadingInteger(Text);
	default:
		// Letter case is ignored here, unlike in operator==, so "Yes" has the value "yes".
		return ValueToString().Equals(Text, ESearchCase::IgnoreCase);
	}
}

FString UEventsVariable::ValueToRoomText() const
{
	return VariableType == EVariableType::NUMBER || VariableType == EVariableType::TIME ? VornicCollab::NumberText(Value.AsNumber()) : ValueToString();
}

FString UEventsVariable::Save() const
{
	const int32 Package = VariableGUID.PackageID;
	return FString::Printf(TEXT("{\"type\":\"Variable\",\"package_id\":%d,\"guid\":\"%s\"}"), Package,
		*VariableGUID.Guid.ToString(EGuidFormats::DigitsWithHyphensLower));
}

FString UEventsVariable::GetVariableTypeInfo() const
{
	switch (VariableType)
	{
	case EVariableType::INTEGER:
		return TEXT("Variable/Integer");
	case EVariableType::NUMBER:
		return TEXT("Variable/Number");
	case EVariableType::TIME:
		return TEXT("Variable/Time");
	default:
		return TEXT("Variable/String");
	}
}

// Writes --------------------------------------------------------------------------------------------

void UEventsVariable::AnnounceChange(const FString& Shown, const FString& OldText, bool bSymbol)
{
	// Both script engines are updated before Listeners runs, so a listener that evaluates a script
	// sees the new value. bSymbol is false when the caller has already written the ExprTk symbol
	// itself, as ChangeVariableValue_ExprTk does.
	ShowVariableChange(Shown);
	UpdateValue_Lua();
	if (bSymbol)
	{
		UpdateValue_ExprTk();
	}
	TraceWrite(OldText);
	Listeners.Broadcast();
}

// Evaluates the text as a Lua expression and converts its last result to the variable's type. The
// value stays untouched when there is no Lua state, the chunk fails, it returns nothing, or the
// result does not fit the type, such as a table for a number.
void UEventsVariable::ChangeVariableValue(const FString& NewExpression)
{
	AVornicEventManager* Events = EventManager.Get();
	lua_State* L = Events ? Events->GetLuaState() : nullptr;
	if (!L)
	{
		return;
	}
	const FString OldText = ValueToString();
	const FVornicVariableValue OldValue = Value;
	// The exits after the chunk has run bring the stack back to this height, whatever number of
	// results it left.
	const int Top = lua_gettop(L);
	const FTCHARToUTF8 Chunk(*(TEXT("return ") + NewExpression));
	// Under the budget of the script that asked for the write, when one runs. A chunk that does not
	// load or run is reported by the scene's Lua environment (on screen and to its error listeners).
	if (luaL_loadbufferx(L, Chunk.Get(), size_t(Chunk.Length()), "=expression", "t") != LUA_OK || UnLua::PCallWithBudget(L, 0, LUA_MULTRET) != LUA_OK)
	{
		Events->ReportLuaCallError(L);
		lua_settop(L, Top);
		return;
	}
	// LUA_MULTRET lets the expression return no value, as an empty text does; index -1 would then
	// belong to someone else's stack slot.
	if (lua_gettop(L) == Top)
	{
		return;
	}
	FVornicVariableValue NewValue;
	bool bRead = false;
	switch (VariableType)
	{
	case EVariableType::NUMBER:
	case EVariableType::TIME:
		if (lua_isnumber(L, -1))
		{
			NewValue.Kind = FVornicVariableValue::EKind::Number;
			NewValue.Number = double(lua_tonumber(L, -1));
			bRead = true;
		}
		break;
	case EVariableType::INTEGER:
		if (lua_isnumber(L, -1))
		{
			if (lua_type(L, -1) == LUA_TSTRING)
			{
				// A numeric string is swapped for its number in the same slot, so LuaInteger sees
				// a number: "7" becomes 7.0 and then 7, while "2.5" has no exact integer and gives
				// 0.
				lua_pushnumber(L, lua_tonumber(L, -1));
				lua_replace(L, -2);
			}
			NewValue.Kind = FVornicVariableValue::EKind::Integer;
			NewValue.Integer = LuaInteger(L, -1);
			bRead = true;
		}
		break;
	default:
		if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
		{
			size_t Length = 0;
			// luaL_tolstring pushes a copy and leaves the result itself unconverted. Text points
			// into that copy, so it has to be turned into an FString before lua_settop below drops
			// it.
			const char* Text = luaL_tolstring(L, -1, &Length);
			NewValue.Kind = FVornicVariableValue::EKind::Text;
			const FUTF8ToTCHAR Converted(Text, int32(Length));
			NewValue.Text = FString(Converted.Length(), Converted.Get());
			bRead = true;
		}
		break;
	}
	lua_settop(L, Top);
	if (!bRead)
	{
		return;
	}
	Value = NewValue;
	OnValueWritten.Broadcast();
	if (Value == OldValue)
	{
		return;
	}
	AnnounceChange(FString::Printf(TEXT("%s: %s -> %s"), *Name, *OldText, *ValueToString()), OldText, true);
}

// Evaluates through the ExprTk engine and writes the symbol at once, even if the value turns out
// the same. A failed compile leaves value and symbol alone and shows a message. AnnounceChange
// gets false so that the symbol is not written a second time.
void UEventsVariable::ChangeVariableValue_ExprTk(const FString& Expression)
{
	AVornicEventManager* Events = EventManager.Get();
	if (!Events)
	{
		return;
	}
	const FString OldText = ValueToString();
	const FVornicVariableValue OldValue = Value;
	bool bCompiled = true;
	FString Failed = Expression;
	switch (VariableType)
	{
	case EVariableType::TIME:
		Value.Kind = FVornicVariableValue::EKind::Number;
		// A time variable ignores the expression and takes the current stamp.
		Value.Number = StampSeconds();
		Events->SetExprtkNumber(Name, Value.Number, false);
		break;
	case EVariableType::NUMBER:
	{
		double Result = 0.0;
		bCompiled = Events->EvaluateNumber_Exprtk(Expression, Result);
		if (bCompiled)
		{
			Value.Kind = FVornicVariableValue::EKind::Number;
			Value.Number = Result;
			Events->SetExprtkNumber(Name, Result, false);
		}
		break;
	}
	case EVariableType::INTEGER:
	{
		double Result = 0.0;
		bCompiled = Events->EvaluateNumber_Exprtk(Expression, Result);
		if (bCompiled)
		{
			Value.Kind = FVornicVariableValue::EKind::Integer;
			// The symbol below receives the truncated integer, not the raw result, so 7 / 2 leaves
			// 3 in both the variable and ExprTk.
			Value.Integer = TruncateToInt32(Result);
			Events->SetExprtkNumber(Name, double(Value.Integer), false);
		}
		break;
	}
	default:
	{
		// The expression is evaluated as a string expression and the result stored here, so no
		// text of the variable's name is spliced into what the engine compiles.
		FString Result;
		bCompiled = Events->EvaluateString_Exprtk(Expression, Result);
		Failed = Name + TEXT(":=") + Expression;
		if (bCompiled)
		{
			Value.Kind = FVornicVariableValue::EKind::Text;
			Value.Text = Result;
			Events->SetExprtkString(Name, Result, false);
		}
		break;
	}
	}
	if (!bCompiled)
	{
		if (GEngine)
		{
			GEngine->AddOnScreenDebugMessage(-1, 5.0f, FColor::Red, FString::Printf(TEXT("Failed to Compile: %s"), *Failed));
		}
		return;
	}
	OnValueWritten.Broadcast();
	if (Value == OldValue)
	{
		return;
	}
	AnnounceChange(FString::Printf(TEXT("%s: %s -> %s"), *Name, *OldText, *ValueToString()), OldText, false);
}

// Takes a value in text form. Unlike the typed setters it updates the mirrors and calls Listeners
// even when the value stays the same; only the trace depends on a real difference.
void UEventsVariable::ValueFromString(const FString& InStringValue)
{
	const FString OldText = ValueToRoomText();
	ParseFromString(InStringValue);
	OnValueWritten.Broadcast();
	UpdateValue_Lua();
	UpdateValue_ExprTk();
	if (!HasValue(OldText))
	{
		TraceWrite(OldText);
	}
	Listeners.Broadcast();
	ShowVariableChange(FString::Printf(TEXT("%s: %s -> %s"), *Name, *OldText, *ValueToString()));
}

bool UEventsVariable::SetValueSilently(const FString& Text)
{
	// Has to be read before the parse overwrites the value. Scripts see the new value, but
	// OnValueWritten, Listeners and the trace are left out, so the caller learns of a change from
	// the result alone.
	const bool bChanged = !HasValue(Text);
	ParseFromString(Text);
	UpdateValue_Lua();
	UpdateValue_ExprTk();
	return bChanged;
}

void UEventsVariable::SetStringValue(const FString& Text)
{
	if (VariableType != EVariableType::STRING)
	{
		return;
	}
	const FString OldText = ValueToString();
	// Fires before the comparison, so a write of the same text is still reported, and a listener
	// reading the variable here still gets the old value.
	OnValueWritten.Broadcast();
	if (OldText.Equals(Text, ESearchCase::IgnoreCase))
	{
		return;
	}
	Value.Kind = FVornicVariableValue::EKind::Text;
	Value.Text = Text;
	AnnounceChange(FString::Printf(TEXT("%s: %s -> %s"), *Name, *OldText, *Text), OldText, true);
}

void UEventsVariable::SetNumberValue(double Number)
{
	if (VariableType == EVariableType::STRING)
	{
		return;
	}
	const double Old = Value.AsNumber();
	OnValueWritten.Broadcast();
	// An integer variable that would keep its integer is not changed.
	if (Number == Old || (VariableType == EVariableType::INTEGER && TruncateToInt32(Number) == GetIntegerValue()))
	{
		return;
	}
	FString OldText;
	switch (VariableType)
	{
	case EVariableType::INTEGER:
		OldText = FString::FromInt(GetIntegerValue());
		Value.Kind = FVornicVariableValue::EKind::Integer;
		Value.Integer = TruncateToInt32(Number);
		break;
	case EVariableType::NUMBER:
	case EVariableType::TIME:
		OldText = FString::SanitizeFloat(Old);
		Value.Kind = FVornicVariableValue::EKind::Number;
		Value.Number = Number;
		break;
	default:
		return;
	}
	AnnounceChange(FString::Printf(TEXT("%s: %f -> %f"), *Name, Old, Value.AsNumber()), OldText, true);
}

void UEventsVariable::SetIntegerValue(int32 Integer)
{
	if (VariableType == EVariableType::STRING)
	{
		return;
	}
	const int32 Old = GetIntegerValue();
	OnValueWritten.Broadcast();
	if (Integer == Old)
	{
		return;
	}
	switch (VariableType)
	{
	case EVariableType::INTEGER:
		Value.Kind = FVornicVariableValue::EKind::Integer;
		Value.Integer = Integer;
		break;
	case EVariableType::NUMBER:
	case EVariableType::TIME:
		Value.Kind = FVornicVariableValue::EKind::Number;
		Value.Number = double(Integer);
		break;
	default:
		return;
	}
	// Old and new are passed as integers for the message, while the stored value may be a double
	// in a NUMBER or TIME variable.
	AnnounceChange(FString::Printf(TEXT("%s: %i -> %i"), *Name, Old, Integer), FString::FromInt(Old), true);
}

void UEventsVariable::UpdateTimeValue()
{
	if (VariableType == EVariableType::TIME)
	{
		SetNumberValue(StampSeconds());
	}
}

// Bindings ------------------------------------------------------------------------------------------

void UEventsVariable::Register_Lua()
{
	UpdateValue_Lua();
}

void UEventsVariable::UpdateValue_Lua()
{
	AVornicEventManager* Events = EventManager.Get();
	lua_State* L = Events ? Events->GetLuaState() : nullptr;
	if (!L || Name.IsEmpty())
	{
		return;
	}
	// Each case pushes exactly one value, which lua_setglobal then pops, so the stack ends at the
	// height it had.
	switch (VariableType)
	{
	case EVariableType::INTEGER:
		lua_pushinteger(L, lua_Integer(GetIntegerValue()));
		break;
	case EVariableType::NUMBER:
	case EVariableType::TIME:
		lua_pushnumber(L, lua_Number(Value.AsNumber()));
		break;
	default:
	{
		const FTCHARToUTF8 Text(*ValueToString());
		lua_pushlstring(L, Text.Get(), size_t(Text.Length()));
		break;
	}
	}
	const FTCHARToUTF8 Global(*Name);
	lua_setglobal(L, Global.Get());
}

void UEventsVariable::Register_ExprTk()
{
	if (AVornicEventManager* Events = EventManager.Get())
	{
		if (VariableType == EVariableType::STRING || VariableType == EVariableType::BOOL)
		{
			// The last argument is what differs from UpdateValue_ExprTk: true when the symbol is
			// registered, false when its value is refreshed.
			Events->SetExprtkString(Name, ValueToString(), true);
		}
		else
		{
			Events->SetExprtkNumber(Name, Value.AsNumber(), true);
		}
	}
}

void UEventsVariable::UpdateValue_ExprTk()
{
	if (AVornicEventManager* Events = EventManager.Get())
	{
		if (VariableType == EVariableType::STRING || VariableType == EVariableType::BOOL)
		{
			Events->SetExprtkString(Name, ValueToString(), false);
		}
		else
		{
			Events->SetExprtkNumber(Name, Value.AsNumber(), false);
		}
	}
}

// Other ---------------------------------------------------------------------------------------------

AVornicEventManager* UEventsVariable::GetEventManager() const
{
	return EventManager.Get();
}

double UEventsVariable::StampSeconds() const
{
	// A room follower that adopted the host's time counts from the host's stamp.
	const AVornicEventManager* Events = EventManager.Get();
	const UVornicRoomClock* Clock = Events ? Events->RoomClock : nullptr;
	if (IsValid(Clock) && Clock->Mode == UVornicRoomClock::Follower && Clock->HostWall.IsSet())
	{
		// Adds the local time passed since the stamp was taken: a host stamp of 1000 taken at
		// local second 50 gives 1003 at local second 53. Only the difference of the local clock
		// counts, so its own zero point does not matter.
		return Clock->HostWall.GetValue() + (FPlatformTime::Seconds() - Clock->HostWallAt);
	}
	const FTimespan SinceEpoch = FDateTime::UtcNow() - FDateTime(1970, 1, 1);
	// An FTimespan tick is 100 nanoseconds, so ten million of them make a second and the fraction
	// is kept.
	return double(SinceEpoch.GetTicks()) / 10000000.0;
}

bool UEventsVariable::IsRoomVariable() const
{
	// A template clone counts only when its GUID was derived in Clone; a random GUID cannot be
	// worked out again from the template.
	return VariableGUID.IsValid() && VariableGUID.PackageID == UVornicData::MainPackageID && (!bTemplateClone || bStableCloneGuid);
}

// Copies value, type and name under a new GUID and records old to new in Context.GuidMap, so that
// references can be redirected. The copy is not registered with Lua or ExprTk here.
UEventsVariable* UEventsVariable::Clone(FVornicTemplateDublicationContext& Context) const
{
	// The scene's own, as the variable it copies.
	AVornicEventManager* Events = EventManager.Get();
	UEventsVariable* Copy = NewObject<UEventsVariable>(Events ? static_cast<UObject*>(Events) : GetOuter());
	FGuid NewGuid;
	if (Context.InstanceKey.IsValid() && Context.InstanceKey.PackageID == UVornicData::MainPackageID && Context.GroupKey.IsValid() && VariableGUID.Guid.IsValid())
	{
		// The salt joins the instance and the group, so copies of one variable made for different
		// instances or groups start from different salts.
		const FString Salt = FString::Printf(TEXT("%s@%s"), *Context.InstanceKey.Guid.ToString(EGuidFormats::DigitsWithHyphensLower),
			*Context.GroupKey.ToString(EGuidFormats::DigitsWithHyphensLower));
		const FGuid Derived = UVornicData::DerivedGuid(VariableGUID.Guid, Salt);
		if (Events && Events->GetVariableByGUID(FVornicGUID(Context.InstanceKey.PackageID, Derived)))
		{
			// The derived GUID is already in use in this scene, so a random one keeps the two
			// variables apart. bStableCloneGuid is not set, which keeps this copy from being a
			// room variable.
			NewGuid = FGuid::NewGuid();
		}
		else
		{
			NewGuid = Derived;
			Copy->bStableCloneGuid = true;
		}
	}
	else
	{
		NewGuid = FGuid::NewGuid();
	}
	Copy->VariableGUID = FVornicGUID(UVornicData::MainPackageID, NewGuid);
	Context.GuidMap.Add(VariableGUID, Copy->VariableGUID);
	Copy->Value = Value;
	Copy->VariableType = VariableType;
	Copy->TypeName = TypeName;
	Copy->Name = FString::Printf(TEXT("%s_%d"), *Name, FVornicTemplateDublicationContext::Counter);
	return Copy;
}

void UEventsVariable::TraceChange(const FString& OldText, const FString& NewText, const FString& Reason) const
{
	// Tested first so that untraced writes skip the text formatting below.
	if (!IsRoomVariable() || !VornicCollab::IsTracing())
	{
		return;
	}
	auto Shown = [this](const FString& Text) {
		switch (VariableType)
		{
		case EVariableType::NUMBER:
		case EVariableType::TIME:
			return FString::SanitizeFloat(LeadingNumber(Text), 0);
		case EVariableType::INTEGER:
			return Text;
		default:
			return VornicCollab::TraceQuoted(Text);
		}
	};
	VornicCollab::Trace(FString::Printf(TEXT("var %s: %s -> %s (%s)"), *VornicCollab::TraceText(Name), *Shown(OldText), *Shown(NewText), *Reason));
}

void UEventsVariable::TraceWrite(const FString& OldText) const
{
	const AVornicEventManager* Events = EventManager.Get();
	const UVornicRoomClock* Clock = Events ? Events->RoomClock : nullptr;
	// While the clock's window still has pending entries, the write is labelled a replay instead
	// of part of a running chain.
	const bool bReplay = IsValid(Clock) && Clock->Window.IsSet() && Clock->Window->Pending > 0;
	TraceChange(OldText, ValueToString(), bReplay ? TEXT("replay") : TEXT("chain"));
}

void UEventsVariable::ShowVariableChange(const FString& Text)
{
	UE_LOG(LogTemp, Verbose, TEXT("%s"), *Text);
	// The switch and the console variable are looked up once, on the first call, but the
	// variable's value is read on each call and can be toggled while running.
	static const bool bSwitch = FParse::Param(FCommandLine::Get(), TEXT("showvarchanges"));
	static IConsoleVariable* const ShowChanges = IConsoleManager::Get().FindConsoleVariable(TEXT("Vornic.ShowVariableChanges"));
	if (GEngine && (bSwitch || (ShowChanges && ShowChanges->GetInt() != 0)))
	{
		GEngine->AddOnScreenDebugMessage(-1, 5.0f, FColor::Green, Text);
	}
}
