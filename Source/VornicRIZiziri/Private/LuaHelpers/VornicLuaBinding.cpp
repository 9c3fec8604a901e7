/*
 * Converts values between Lua and the engine's reflected properties, and lets scripts hold engine
 * objects, structs and arrays as userdata. PushValue and ReadValue do the conversion by property
 * kind and recurse through structs and arrays with a falling level count; field access, function
 * calls and struct members go through them. An object's metatable turns a field name into a
 * property value or a closure over the function, which CallFunction runs with a temporary
 * parameter block. Objects are held weakly and shared through a per-state cache in the registry,
 * structs are owned by Lua or lent by C++, and arrays are copies owned by Lua. RegisterValueTypes
 * must run on a state before its scripts can call the struct and array constructors.
 */
#include "LuaHelpers/VornicLuaBinding.h"

#include "Misc/LimitSetting.h"
#include "UObject/Class.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/CoreStructs.h"
#include "UObject/Object.h"
#include "UObject/Package.h"
#include "UObject/UnrealType.h"
#include "UObject/WeakObjectPtr.h"
#include "UnLua.h"
#include "lua.hpp"

#include <cfloat>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

// Lua is built as C here: an error raised inside the Lua C interface unwinds with longjmp and skips
// C++ destructors. The functions below therefore raise no errors of their own; only an allocation
// failure at the state's memory cap could still unwind through them.

namespace
{
	constexpr const char* ObjectMeta = "VornicObject";
	constexpr const char* ObjectCache = "VornicObjectCache";
	constexpr const char* StructMeta = "VornicStruct";
	constexpr const char* ArrayMeta = "VornicArray";
	// Elements a table may give to an engine array.
	lua_Integer MaxArrayElements()
	{
		// A function-local static, so the setting is built on the first call and not while the
		// module's globals are being initialised. 1 << 20 is 1,048,576.
		static const TLimitSetting<int32> MaxElements(TEXT("VornicScripts"), TEXT("MaxArrayElements"), 1 << 20, 1);
		return MaxElements.Get();
	}

	// Levels of nested tables that one conversion follows (cyclic tables end there); each conversion
	// counts them down from here.
	int32 BindingDepth()
	{
		static const TLimitSetting<int32> MaxDepth(TEXT("VornicScripts"), TEXT("MaxBindingDepth"), 16, 0, 64);
		return MaxDepth.Get();
	}

	// The payload of an object's userdata. The weak pointer means a script that keeps the value
	// does not keep the engine object alive, so the object has to be resolved again on each use.
	struct FLuaObjectBox
	{
		FWeakObjectPtr Weak;
	};

	FLuaObjectBox* ToBox(lua_State* L, int Index)
	{
		// luaL_testudata compares metatables and returns null on a mismatch, where luaL_checkudata
		// would raise an error. Values of other types can therefore be passed in freely.
		return static_cast<FLuaObjectBox*>(luaL_testudata(L, Index, ObjectMeta));
	}

	// A struct value in Lua: its own copy, or one lent by C++ and held weakly.
	struct FLuaStructBox
	{
		// One of the two is set per box: Owned by PushStruct and ConstructStruct, Lent by
		// PushStructRef. ToStruct looks at Owned first.
		TSharedPtr<VornicLua::FStructValue> Owned;
		TWeakPtr<VornicLua::FStructValue> Lent;
	};

	FLuaStructBox* ToStructBox(lua_State* L, int Index)
	{
		return static_cast<FLuaStructBox*>(luaL_testudata(L, Index, StructMeta));
	}

	VornicLua::FArray* ToArrayBox(lua_State* L, int Index)
	{
		return static_cast<VornicLua::FArray*>(luaL_testudata(L, Index, ArrayMeta));
	}

	FString ToText(lua_State* L, int Index)
	{
		// The type test comes first because lua_tolstring returns null for other types. For a
		// number it also replaces the value in its stack slot with a string, so a caller that
		// still needs the number must read it before this.
		if (lua_type(L, Index) != LUA_TSTRING && lua_type(L, Index) != LUA_TNUMBER)
		{
			return FString();
		}
		size_t Len = 0;
		const char* Text = lua_tolstring(L, Index, &Len);
		return FString(FUTF8ToTCHAR(Text, static_cast<int32>(Len)).Get());
	}

	void PushText(lua_State* L, const FString& Text)
	{
		const FTCHARToUTF8 Utf8(*Text, Text.Len());
		lua_pushlstring(L, Utf8.Get(), static_cast<size_t>(Utf8.Length()));
	}

	// A Lua number in range of the target: out-of-range conversions are undefined in C++.
	int64 ToInteger(lua_State* L, int Index)
	{
		int bIsNumber = 0;
		// Succeeds for integers and for floats with an integral value, such as 3.0. A float like
		// 2.7 falls through to the code below and is truncated to 2; NaN and infinities give 0.
		const lua_Integer Integer = lua_tointegerx(L, Index, &bIsNumber);
		if (bIsNumber)
		{
			return static_cast<int64>(Integer);
		}
		const double Number = lua_tonumberx(L, Index, &bIsNumber);
		if (!bIsNumber || !std::isfinite(Number))
		{
			return 0;
		}
		// Just under 2^63, about 9.223e18, so the cast below stays defined: 1e300 is clamped to
		// 9.2e18 before it is converted.
		constexpr double Limit = 9.2e18;
		return static_cast<int64>(std::trunc(std::fmax(-Limit, std::fmin(Limit, Number))));
	}

	double ToNumber(lua_State* L, int Index, bool bSingle)
	{
		const double Number = lua_tonumberx(L, Index, nullptr);
		// Narrowing a double beyond the float range is undefined, so 1e300 becomes FLT_MAX for a
		// single-precision target. NaN and infinities have float forms and pass through unchanged.
		if (bSingle && std::isfinite(Number))
		{
			return std::fmax(-double(FLT_MAX), std::fmin(double(FLT_MAX), Number));
		}
		return Number;
	}

	// Declared early because the struct functions and these two call each other: a struct's
	// members are values, and a value may be a struct.
	void PushValue(lua_State* L, const FProperty* Property, const void* Value, int32 LevelsLeft);
	void ReadValue(lua_State* L, int Index, const FProperty* Property, void* Value, int32 LevelsLeft);
	void PushElement(lua_State* L, const VornicLua::FArray& Array, int32 Position);

	// An array parameter from an engine array: each element as its Lua value, read by the inner type.
	void ReadEngineArray(lua_State* L, const VornicLua::FArray& Given, const FArrayProperty* Array, void* Value, int32 LevelsLeft)
	{
		FScriptArrayHelper Helper(Array, Value);
		Helper.Resize(FMath::Min(Given.Elements.Num(), int32(MaxArrayElements())));
		for (int32 I = 0; I < Helper.Num(); ++I)
		{
			// Going through the Lua stack leaves the conversion rules to ReadValue, so an integer
			// array can fill a float property. The pop after each element keeps the stack level
			// however long the array is.
			PushElement(L, Given, I);
			ReadValue(L, -1, Array->Inner, Helper.GetRawPtr(I), LevelsLeft - 1);
			lua_pop(L, 1);
		}
	}

	// A table of named numbers.
	void PushNumbers(lua_State* L, std::initializer_list<std::pair<const char*, double>> Fields)
	{
		lua_createtable(L, 0, static_cast<int>(Fields.size()));
		for (const auto& [Name, Number] : Fields)
		{
			lua_pushnumber(L, Number);
			lua_setfield(L, -2, Name);
		}
	}

	void PushVector(lua_State* L, const FVector& V)
	{
		PushNumbers(L, {{"X", V.X}, {"Y", V.Y}, {"Z", V.Z}});
	}

	// Transforms have no reflected members: scripts see them as {Translation, Rotation, Scale3D}.
	void PushTransform(lua_State* L, const FTransform& T)
	{
		lua_createtable(L, 0, 3);
		PushVector(L, T.GetTranslation());
		lua_setfield(L, -2, "Translation");
		const FQuat Q = T.GetRotation();
		PushNumbers(L, {{"X", Q.X}, {"Y", Q.Y}, {"Z", Q.Z}, {"W", Q.W}});
		lua_setfield(L, -2, "Rotation");
		PushVector(L, T.GetScale3D());
		lua_setfield(L, -2, "Scale3D");
	}

	// Field Name of the table at Index, else its element Position (so {1, 2, 3} fills X, Y, Z).
	int PushField(lua_State* L, int Index, const char* Name, lua_Integer Position)
	{
		// Index must be absolute, since the push moves what a negative index refers to. Raw access
		// runs no metamethods, so a script's table cannot run code or raise an error here. One
		// value is left on the stack in both cases, and the caller pops it.
		lua_pushstring(L, Name);
		lua_rawget(L, Index);
		if (lua_isnil(L, -1))
		{
			lua_pop(L, 1);
			lua_rawgeti(L, Index, Position);
		}
		return lua_type(L, -1);
	}

	double NumberField(lua_State* L, int Index, const char* Name, lua_Integer Position, double Default)
	{
		// Only a real number counts; a numeric string such as "5" yields Default, as does a
		// missing field.
		const double Value = PushField(L, Index, Name, Position) == LUA_TNUMBER ? lua_tonumber(L, -1) : Default;
		lua_pop(L, 1);
		return Value;
	}

	FVector ReadVector(lua_State* L, int Index, const FVector& Default)
	{
		if (!lua_istable(L, Index))
		{
			return Default;
		}
		Index = lua_absindex(L, Index);
		// C++ does not fix the order in which these arguments are evaluated; that is harmless
		// because each NumberField call leaves the stack as it found it. With Default (1, 2, 3),
		// the table {5} gives (5, 2, 3).
		return FVector(NumberField(L, Index, "X", 1, Default.X), NumberField(L, Index, "Y", 2, Default.Y),
			NumberField(L, Index, "Z", 3, Default.Z));
	}

	FQuat ReadQuat(lua_State* L, int Index)
	{
		if (!lua_istable(L, Index))
		{
			return FQuat::Identity;
		}
		Index = lua_absindex(L, Index);
		// W falls back to 1 and the rest to 0, so an empty table reads as the identity rotation
		// and not as a zero quaternion.
		return FQuat(NumberField(L, Index, "X", 1, 0), NumberField(L, Index, "Y", 2, 0), NumberField(L, Index, "Z", 3, 0), NumberField(L, Index, "W", 4, 1));
	}

	FTransform ReadTransform(lua_State* L, int Index)
	{
		// Starts from identity and not from the target's present value, so parts the table leaves
		// out are reset: {Translation = {1, 2, 3}} gives no rotation and a scale of one.
		FTransform T = FTransform::Identity;
		if (!lua_istable(L, Index))
		{
			return T;
		}
		Index = lua_absindex(L, Index);
		if (PushField(L, Index, "Translation", 1) == LUA_TTABLE)
		{
			T.SetTranslation(ReadVector(L, -1, FVector::ZeroVector));
		}
		// PushField left a value whatever its type, so the pop belongs outside the test.
		lua_pop(L, 1);
		if (PushField(L, Index, "Rotation", 2) == LUA_TTABLE)
		{
			T.SetRotation(ReadQuat(L, -1));
		}
		lua_pop(L, 1);
		if (PushField(L, Index, "Scale3D", 3) == LUA_TTABLE)
		{
			T.SetScale3D(ReadVector(L, -1, FVector::OneVector));
		}
		lua_pop(L, 1);
		return T;
	}

	void PushStruct(lua_State* L, const UScriptStruct* Struct, const void* Value, int32 LevelsLeft)
	{
		if (Struct == TBaseStructure<FTransform>::Get())
		{
			PushTransform(L, *static_cast<const FTransform*>(Value));
			return;
		}
		// A nested struct reaches Lua as a plain table, not as struct userdata. It is a snapshot:
		// changing the table does not change the engine's value.
		lua_newtable(L);
		for (const FProperty* Member : Struct->GetAllProperties())
		{
			PushValue(L, Member, Member->ContainerPtrToValuePtr<void>(Value), LevelsLeft - 1);
			const FTCHARToUTF8 Name(*Member->GetName());
			lua_setfield(L, -2, Name.Get());
		}
	}

	void ReadStruct(lua_State* L, int Index, const UScriptStruct* Struct, void* Value, int32 LevelsLeft)
	{
		// Struct userdata of exactly this type is copied whole. Userdata of another struct type
		// fails here and, not being a table either, leaves Value untouched.
		if (const VornicLua::FStructValue* Given = VornicLua::ToStruct(L, Index, Struct))
		{
			Struct->CopyScriptStruct(Value, Given->Get());
			return;
		}
		if (!lua_istable(L, Index))
		{
			return;
		}
		if (Struct == TBaseStructure<FTransform>::Get())
		{
			*static_cast<FTransform*>(Value) = ReadTransform(L, Index);
			return;
		}
		// The loop pushes onto the stack, so a relative index such as -1 would stop meaning the
		// table after the first push.
		Index = lua_absindex(L, Index);
		lua_Integer Position = 1;
		for (const FProperty* Member : Struct->GetAllProperties())
		{
			const FTCHARToUTF8 Name(*Member->GetName());
			// Position advances for each member, found by name or not, so it follows declaration
			// order. With members R, G, B, A, the table {1, B = 0.5} sets R from element 1 and B
			// by name, while G and A keep what they had.
			if (PushField(L, Index, Name.Get(), Position++) != LUA_TNIL)
			{
				ReadValue(L, -1, Member, Member->ContainerPtrToValuePtr<void>(Value), LevelsLeft - 1);
			}
			lua_pop(L, 1);
		}
	}

	// The value at Value (the property's own address, not its container's) as one Lua value.
	void PushValue(lua_State* L, const FProperty* Property, const void* Value, int32 LevelsLeft)
	{
		// Ends the recursion: a conversion started with 2 levels handles depths 0, 1 and 2 and
		// turns whatever lies at depth 3 into nil. A value is pushed on this path too, because
		// callers store or count one result per call.
		if (LevelsLeft < 0 || !lua_checkstack(L, 4))
		{
			lua_pushnil(L);
			return;
		}
		if (const FBoolProperty* Bool = CastField<FBoolProperty>(Property))
		{
			lua_pushboolean(L, Bool->GetPropertyValue(Value));
		}
		else if (const FEnumProperty* Enum = CastField<FEnumProperty>(Property))
		{
			// Enums cross as their underlying number, not as a name; ReadValue expects a number
			// back.
			lua_pushinteger(L, static_cast<lua_Integer>(Enum->GetUnderlyingProperty()->GetSignedIntPropertyValue(Value)));
		}
		else if (const FNumericProperty* Numeric = CastField<FNumericProperty>(Property))
		{
			if (Numeric->IsFloatingPoint())
			{
				lua_pushnumber(L, Numeric->GetFloatingPointPropertyValue(Value));
			}
			else
			{
				lua_pushinteger(L, static_cast<lua_Integer>(Numeric->GetSignedIntPropertyValue(Value)));
			}
		}
		else if (CastField<FStrProperty>(Property))
		{
			PushText(L, *static_cast<const FString*>(Value));
		}
		else if (CastField<FNameProperty>(Property))
		{
			PushText(L, static_cast<const FName*>(Value)->ToString());
		}
		else if (CastField<FTextProperty>(Property))
		{
			PushText(L, static_cast<const FText*>(Value)->ToString());
		}
		else if (const FObjectPropertyBase* Object = CastField<FObjectPropertyBase>(Property))
		{
			VornicLua::PushObject(L, Object->GetObjectPropertyValue(Value));
		}
		else if (const FStructProperty* Struct = CastField<FStructProperty>(Property))
		{
			PushStruct(L, Struct->GetStruct(), Value, LevelsLeft);
		}
		else if (const FArrayProperty* Array = CastField<FArrayProperty>(Property))
		{
			FScriptArrayHelper Helper(Array, Value);
			const int32 Num = Helper.Num();
			// Engine index 0 becomes Lua index 1. A null object is stored as nil, which leaves a
			// hole, so the length operator may stop short of Num for such a table.
			lua_createtable(L, Num, 0);
			for (int32 I = 0; I < Num; ++I)
			{
				PushValue(L, Array->Inner, Helper.GetRawPtr(I), LevelsLeft - 1);
				lua_rawseti(L, -2, static_cast<lua_Integer>(I) + 1);
			}
		}
		else
		{
			// Kinds with no branch above, such as maps and sets, read as nil.
			lua_pushnil(L);
		}
	}

	// Sets the value at Value from the Lua value at Index; a value of the wrong kind leaves it as it is.
	void ReadValue(lua_State* L, int Index, const FProperty* Property, void* Value, int32 LevelsLeft)
	{
		if (LevelsLeft < 0 || !lua_checkstack(L, 4))
		{
			return;
		}
		const int Type = lua_type(L, Index);
		if (Type == LUA_TNONE || Type == LUA_TNIL)
		{
			// Nil clears an object reference. For the other kinds it means no value was given, and
			// the property keeps what it holds.
			if (const FObjectPropertyBase* Object = CastField<FObjectPropertyBase>(Property))
			{
				Object->SetObjectPropertyValue(Value, nullptr);
			}
			return;
		}
		if (const FBoolProperty* Bool = CastField<FBoolProperty>(Property))
		{
			// Lua truthiness applies to whatever was passed: 0 and the empty string count as true,
			// only false (nil was handled above) as false.
			Bool->SetPropertyValue(Value, lua_toboolean(L, Index) != 0);
		}
		else if (const FEnumProperty* Enum = CastField<FEnumProperty>(Property))
		{
			if (Type == LUA_TNUMBER)
			{
				Enum->GetUnderlyingProperty()->SetIntPropertyValue(Value, ToInteger(L, Index));
			}
		}
		else if (const FNumericProperty* Numeric = CastField<FNumericProperty>(Property))
		{
			if (Type != LUA_TNUMBER && Type != LUA_TBOOLEAN)
			{
				return;
			}
			if (Type == LUA_TBOOLEAN)
			{
				Numeric->SetIntPropertyValue(Value, static_cast<int64>(lua_toboolean(L, Index) ? 1 : 0));
			}
			else if (Numeric->IsFloatingPoint())
			{
				// The element size tells float properties from double ones, so that only the
				// former are clamped to the float range.
				Numeric->SetFloatingPointPropertyValue(Value, ToNumber(L, Index, Numeric->GetElementSize() == sizeof(float)));
			}
			else
			{
				Numeric->SetIntPropertyValue(Value, ToInteger(L, Index));
			}
		}
		else if (CastField<FStrProperty>(Property))
		{
			*static_cast<FString*>(Value) = ToText(L, Index);
		}
		else if (CastField<FNameProperty>(Property))
		{
			*static_cast<FName*>(Value) = FName(ToText(L, Index));
		}
		else if (CastField<FTextProperty>(Property))
		{
			*static_cast<FText*>(Value) = FText::FromString(ToText(L, Index));
		}
		else if (const FObjectPropertyBase* Object = CastField<FObjectPropertyBase>(Property))
		{
			UObject* Given = VornicLua::ToObject(L, Index);
			const UClass* Class = Object->GetPropertyClass();
			// The class test keeps an object of an unrelated class out of a typed reference, where
			// native code would use it as the declared class. Null is stored in its place.
			Object->SetObjectPropertyValue(Value, Given && (!Class || Given->IsA(Class)) ? Given : nullptr);
		}
		else if (const FStructProperty* Struct = CastField<FStructProperty>(Property))
		{
			ReadStruct(L, Index, Struct->GetStruct(), Value, LevelsLeft);
		}
		else if (const FArrayProperty* Array = CastField<FArrayProperty>(Property))
		{
			// Tested before the table check because an engine array is userdata and would be
			// turned away there.
			if (const VornicLua::FArray* Given = VornicLua::ToArray(L, Index))
			{
				ReadEngineArray(L, *Given, Array, Value, LevelsLeft);
				return;
			}
			if (Type != LUA_TTABLE)
			{
				return;
			}
			Index = lua_absindex(L, Index);
			const lua_Integer Len = static_cast<lua_Integer>(lua_rawlen(L, Index));
			const lua_Integer Cap = MaxArrayElements();
			// Compared as lua_Integer and narrowed afterwards, so a very large length cannot wrap
			// to a small or negative int32.
			const int32 Num = static_cast<int32>(Len < Cap ? Len : Cap);
			FScriptArrayHelper Helper(Array, Value);
			// The target takes the table's length, so {7, 8} written over [1, 2, 3] gives [7, 8].
			Helper.Resize(Num);
			for (int32 I = 0; I < Num; ++I)
			{
				lua_rawgeti(L, Index, static_cast<lua_Integer>(I) + 1);
				ReadValue(L, -1, Array->Inner, Helper.GetRawPtr(I), LevelsLeft - 1);
				lua_pop(L, 1);
			}
		}
	}

	// The parameter block of one call, aligned for any member and destroyed with the call.
	class FParms
	{
	public:
		explicit FParms(const UFunction* InFunction) : Function(InFunction)
		{
			// Sixteen spare bytes, since rounding the start up to a multiple of 16 can skip as
			// many as 15.
			Storage.SetNumZeroed(static_cast<int32>(Function->ParmsSize) + 16);
			// Adds 15 and clears the low four bits: 0x1008 becomes 0x1017 and then 0x1010, while
			// an address that is already aligned stays put.
			Data = reinterpret_cast<void*>((reinterpret_cast<UPTRINT>(Storage.GetData()) + 15) & ~UPTRINT(15));
			Function->InitializeParms(Data);
		}
		~FParms() { Function->DestroyParms(Data); }
		// A copy would hold the same Data pointer and destroy the parameters a second time.
		FParms(const FParms&) = delete;
		FParms& operator=(const FParms&) = delete;
		void* Get() const { return Data; }

	private:
		const UFunction* Function;
		// Must not be resized after construction, because Data points into its buffer.
		TArray<uint8> Storage;
		void* Data = nullptr;
	};

	bool IsResult(const FProperty* P)
	{
		// A const out parameter is how a const reference is flagged: it is input only and is not
		// handed back to the script.
		return P->HasAnyPropertyFlags(CPF_ReturnParm) ||
			(P->HasAnyPropertyFlags(CPF_OutParm) && !P->HasAnyPropertyFlags(CPF_ConstParm));
	}

	// A class-level function (FromString, say) has no object of its own to keep what it makes, and
	// the collector never frees the transient package: an object it returns from there is given to
	// the object the script called it through, so that it ends with the scene as script objects do.
	void KeepWithCaller(const UFunction* Function, const FProperty* Return, void* Parms, UObject* Caller)
	{
		const FObjectPropertyBase* ObjectReturn = CastField<FObjectPropertyBase>(Return);
		// Only objects returned by static functions are adopted, and never by a class default
		// object, which is not part of any scene.
		if (!ObjectReturn || !Function->HasAnyFunctionFlags(FUNC_Static) || Caller->HasAnyFlags(RF_ClassDefaultObject))
		{
			return;
		}
		UObject* Made = ObjectReturn->GetObjectPropertyValue_InContainer(Parms);
		// An object the function placed under another outer, or rooted, already has something that
		// governs its lifetime and is left alone.
		if (IsValid(Made) && Made->GetOuter() == GetTransientPackage() && !Made->IsRooted())
		{
			// A null name asks only for the change of outer, not for a particular new name.
			Made->Rename(nullptr, Caller);
		}
	}

	// obj:Function(...): arguments in parameter order (out parameters may be given or left out),
	// results: the return value, then the out parameters.
	int CallFunction(lua_State* L)
	{
		// The function travels as the closure's upvalue, put there by Index. The object is
		// resolved anew from argument 1, since a script may store the closure and call it after
		// the object has gone.
		UFunction* Function = static_cast<UFunction*>(lua_touserdata(L, lua_upvalueindex(1)));
		UObject* Object = VornicLua::ToObject(L, 1);
		if (Function == nullptr || Object == nullptr)
		{
			lua_pushnil(L);
			return 1;
		}
		int Results = 0;
		{
			// The inner scope destroys the parameter block before the return. The results have
			// been converted to Lua values by then, so none of them points into it.
			FParms Parms(Function);
			int Arg = 2;
			for (FProperty* P : Function->GetOwnProperties())
			{
				if (P->HasAnyPropertyFlags(CPF_ReturnParm))
				{
					continue;
				}
				// Out parameters take up a position even when left out. For F(A, out B, C) the Lua
				// arguments are 2, 3 and 4 after the object, so a script writes obj:F(a, nil, c).
				const int Here = Arg++;
				// An omitted argument uses the function's default text if there is one, and
				// otherwise stays as InitializeParms left it.
				if (lua_isnoneornil(L, Here))
				{
					if (const FString* Default = Function->ParameterDefaults.Find(P->GetFName()))
					{
						P->SetValueFromText_InContainer(*Default, Parms.Get());
					}
					continue;
				}
				ReadValue(L, Here, P, P->ContainerPtrToValuePtr<void>(Parms.Get()), BindingDepth());
			}
			Object->ProcessEvent(Function, Parms.Get());

			if (const FProperty* Return = Function->GetReturnProperty())
			{
				KeepWithCaller(Function, Return, Parms.Get(), Object);
				PushValue(L, Return, Return->ContainerPtrToValuePtr<void>(Parms.Get()), BindingDepth());
				++Results;
			}
			// A second pass in declaration order, so a function with a return value and one out
			// parameter is used as: local result, out = obj:F(). Results must match the number of
			// values pushed, which is why a parameter skipped for lack of stack room is not
			// counted.
			for (const FProperty* P : Function->GetOwnProperties())
			{
				if (!P->HasAnyPropertyFlags(CPF_ReturnParm) && IsResult(P) && lua_checkstack(L, 2))
				{
					PushValue(L, P, P->ContainerPtrToValuePtr<void>(Parms.Get()), BindingDepth());
					++Results;
				}
			}
		}
		return Results;
	}

	const FProperty* FindProperty(const UObject* Object, lua_State* L, int KeyIndex)
	{
		if (lua_type(L, KeyIndex) != LUA_TSTRING)
		{
			return nullptr;
		}
		// FNAME_Find looks a name up without adding it, so arbitrary keys tried by scripts do not
		// grow the engine's name table. A name that was never registered cannot belong to a
		// property.
		const FName Name(*ToText(L, KeyIndex), FNAME_Find);
		return Name.IsNone() ? nullptr : Object->GetClass()->FindPropertyByName(Name);
	}

	// Handed out by Index for a dead object, so that obj:Anything() finds something callable
	// instead of raising an error for calling nil.
	int AnswerNil(lua_State* L)
	{
		lua_pushnil(L);
		return 1;
	}

	int Index(lua_State* L)
	{
		UObject* Object = VornicLua::ToObject(L, 1);
		if (Object == nullptr)
		{
			// Whatever a script asks of a dead object, calls included, answers nil.
			lua_pushcfunction(L, &AnswerNil);
			return 1;
		}
		if (lua_type(L, 2) != LUA_TSTRING)
		{
			return 0;
		}
		const FName Name(*ToText(L, 2), FNAME_Find);
		if (Name.IsNone())
		{
			return 0;
		}
		// Functions are looked up first and hide a property of the same name. Each lookup makes a
		// new closure, so two reads of the same function do not compare equal in Lua.
		if (UFunction* Function = Object->GetClass()->FindFunctionByName(Name))
		{
			lua_pushlightuserdata(L, Function);
			lua_pushcclosure(L, &CallFunction, 1);
			return 1;
		}
		if (const FProperty* Property = FindProperty(Object, L, 2))
		{
			PushValue(L, Property, Property->ContainerPtrToValuePtr<void>(Object), BindingDepth());
			return 1;
		}
		return 0;
	}

	int NewIndex(lua_State* L)
	{
		UObject* Object = VornicLua::ToObject(L, 1);
		// An unknown name or a dead object makes the assignment do nothing; no error is raised and
		// nothing is stored on the userdata.
		if (const FProperty* Property = Object ? FindProperty(Object, L, 2) : nullptr)
		{
			ReadValue(L, 3, Property, Property->ContainerPtrToValuePtr<void>(Object), BindingDepth());
		}
		return 0;
	}

	int ToString(lua_State* L)
	{
		const UObject* Object = VornicLua::ToObject(L, 1);
		PushText(L, Object ? Object->GetClass()->GetName() + TEXT(": ") + Object->GetName() : FString(TEXT("(dead object)")));
		return 1;
	}

	int Collect(lua_State* L)
	{
		if (FLuaObjectBox* Box = ToBox(L, 1))
		{
			// Lua frees the memory itself but knows nothing of C++ destructors, so only the
			// destructor is run here.
			Box->~FLuaObjectBox();
		}
		return 0;
	}

	void PushMetatable(lua_State* L)
	{
		// Returns true only when the state has no such metatable yet, so the fields are filled in
		// once. In both cases the table is left on the stack for the caller.
		if (luaL_newmetatable(L, ObjectMeta))
		{
			static const luaL_Reg Methods[] = {
				{"__index", &Index},
				{"__newindex", &NewIndex},
				{"__tostring", &ToString},
				{"__gc", &Collect},
				{nullptr, nullptr},
			};
			luaL_setfuncs(L, Methods, 0);
			lua_pushliteral(L, "VornicObject");
			lua_setfield(L, -2, "__name");
			// Scripts cannot take the metatable apart.
			lua_pushboolean(L, 0);
			lua_setfield(L, -2, "__metatable");
		}
	}

	// The registry's table of Lua values by object address, with weak values.
	void PushCache(lua_State* L)
	{
		if (lua_getfield(L, LUA_REGISTRYINDEX, ObjectCache) != LUA_TTABLE)
		{
			lua_pop(L, 1);
			lua_newtable(L);
			lua_createtable(L, 0, 1);
			// Weak values let the collector take a userdata once no script holds it; strong ones
			// would keep an entry for each object ever pushed.
			lua_pushliteral(L, "v");
			lua_setfield(L, -2, "__mode");
			lua_setmetatable(L, -2);
			// lua_setfield pops one reference, so a second is needed to leave the cache on the
			// stack as the other path does.
			lua_pushvalue(L, -1);
			lua_setfield(L, LUA_REGISTRYINDEX, ObjectCache);
		}
	}

	// ---- Struct values ----

	void SetMetaFields(lua_State* L, const char* Name, const luaL_Reg* Methods)
	{
		// Expects the new metatable on top of the stack and leaves it there. Setting __metatable
		// to false hides it from getmetatable and makes setmetatable fail in scripts.
		luaL_setfuncs(L, Methods, 0);
		lua_pushstring(L, Name);
		lua_setfield(L, -2, "__name");
		lua_pushboolean(L, 0);
		lua_setfield(L, -2, "__metatable");
	}

	bool IsTransform(const UScriptStruct* Struct)
	{
		return Struct == TBaseStructure<FTransform>::Get();
	}

	int StructCopy(lua_State* L)
	{
		const VornicLua::FStructValue* Value = VornicLua::ToStruct(L, 1);
		if (Value == nullptr)
		{
			lua_pushnil(L);
			return 1;
		}
		// The result is owned by Lua even when the source is lent, so a script can keep it after
		// C++ has released the original.
		VornicLua::PushStruct(L, Value->GetStruct(), Value->Get());
		return 1;
	}

	const FProperty* FindMember(const UScriptStruct* Struct, lua_State* L, int KeyIndex)
	{
		if (lua_type(L, KeyIndex) != LUA_TSTRING)
		{
			return nullptr;
		}
		const FName Name(*ToText(L, KeyIndex), FNAME_Find);
		return Name.IsNone() ? nullptr : Struct->FindPropertyByName(Name);
	}

	int StructIndex(lua_State* L)
	{
		const VornicLua::FStructValue* Value = VornicLua::ToStruct(L, 1);
		if (Value == nullptr || lua_type(L, 2) != LUA_TSTRING)
		{
			// A value that is gone answers nil, its Copy included.
			lua_pushnil(L);
			return 1;
		}
		const FString Key = ToText(L, 2);
		// Checked before the members, so Copy would hide a struct member of that name.
		if (Key == TEXT("Copy"))
		{
			lua_pushcfunction(L, &StructCopy);
			return 1;
		}
		if (IsTransform(Value->GetStruct()))
		{
			const FTransform& T = *static_cast<const FTransform*>(Value->Get());
			if (Key == TEXT("Translation"))
			{
				// This is a new table, so t.Translation.X = 5 changes only that table. To change
				// the transform, a script assigns the whole field: t.Translation = {X = 5}.
				PushVector(L, T.GetTranslation());
			}
			else if (Key == TEXT("Rotation"))
			{
				const FQuat Q = T.GetRotation();
				PushNumbers(L, {{"X", Q.X}, {"Y", Q.Y}, {"Z", Q.Z}, {"W", Q.W}});
			}
			else if (Key == TEXT("Scale3D"))
			{
				PushVector(L, T.GetScale3D());
			}
			else
			{
				lua_pushnil(L);
			}
			return 1;
		}
		if (const FProperty* Member = FindMember(Value->GetStruct(), L, 2))
		{
			PushValue(L, Member, Member->ContainerPtrToValuePtr<void>(Value->Get()), BindingDepth());
			return 1;
		}
		lua_pushnil(L);
		return 1;
	}

	int StructNewIndex(lua_State* L)
	{
		VornicLua::FStructValue* Value = VornicLua::ToStruct(L, 1);
		if (Value == nullptr || lua_type(L, 2) != LUA_TSTRING)
		{
			return 0;
		}
		if (IsTransform(Value->GetStruct()))
		{
			FTransform& T = *static_cast<FTransform*>(Value->Get());
			const FString Key = ToText(L, 2);
			if (Key == TEXT("Translation"))
			{
				// The current value serves as the default, so {Z = 10} changes only Z, and a value
				// that is not a table changes nothing.
				T.SetTranslation(ReadVector(L, 3, T.GetTranslation()));
			}
			else if (Key == TEXT("Rotation") && lua_istable(L, 3))
			{
				// ReadQuat answers identity for anything but a table, so without the table test in
				// the condition a wrong value would reset the rotation. Components missing from
				// the table come from identity, not from the current rotation.
				T.SetRotation(ReadQuat(L, 3));
			}
			else if (Key == TEXT("Scale3D"))
			{
				T.SetScale3D(ReadVector(L, 3, T.GetScale3D()));
			}
			return 0;
		}
		if (const FProperty* Member = FindMember(Value->GetStruct(), L, 2))
		{
			ReadValue(L, 3, Member, Member->ContainerPtrToValuePtr<void>(Value->Get()), BindingDepth());
		}
		return 0;
	}

	int StructToString(lua_State* L)
	{
		const VornicLua::FStructValue* Value = VornicLua::ToStruct(L, 1);
		if (Value == nullptr)
		{
			lua_pushliteral(L, "(released value)");
			return 1;
		}
		FString Text;
		Value->GetStruct()->ExportText(Text, Value->Get(), nullptr, nullptr, 0, nullptr);
		PushText(L, Value->GetStruct()->GetStructCPPName() + Text);
		return 1;
	}

	int StructEquals(lua_State* L)
	{
		const VornicLua::FStructValue* A = VornicLua::ToStruct(L, 1);
		const VornicLua::FStructValue* B = VornicLua::ToStruct(L, 2);
		// Equality is by content and needs the same struct type. Lua also calls this when the
		// other operand is some different userdata; ToStruct then gives null and the answer is
		// false.
		lua_pushboolean(L, A && B && A->GetStruct() == B->GetStruct() && A->GetStruct()->CompareScriptStruct(A->Get(), B->Get()));
		return 1;
	}

	int StructCollect(lua_State* L)
	{
		if (FLuaStructBox* Box = ToStructBox(L, 1))
		{
			// Drops this box's reference. An owned value is destroyed with its last shared
			// pointer, while for a lent one the C++ holder is unaffected.
			Box->~FLuaStructBox();
		}
		return 0;
	}

	void PushStructBox(lua_State* L, FLuaStructBox&& Contents)
	{
		if (!lua_checkstack(L, 4))
		{
			return;
		}
		void* Memory = lua_newuserdatauv(L, sizeof(FLuaStructBox), 0);
		// The box is constructed before the metatable is attached, so __gc never meets raw memory.
		// The metatable in turn must already contain __gc when it is set, or Lua would not mark
		// the userdata for finalisation.
		new (Memory) FLuaStructBox(MoveTemp(Contents));
		if (luaL_newmetatable(L, StructMeta))
		{
			static const luaL_Reg Methods[] = {
				{"__index", &StructIndex},
				{"__newindex", &StructNewIndex},
				{"__tostring", &StructToString},
				{"__eq", &StructEquals},
				{"__gc", &StructCollect},
				{nullptr, nullptr},
			};
			SetMetaFields(L, StructMeta, Methods);
		}
		lua_setmetatable(L, -2);
	}

	// FLinearColor(R, G, B, A), FTransform(Translation, Rotation, Scale3D), or either from one table.
	int ConstructStruct(lua_State* L)
	{
		const UScriptStruct* Struct = static_cast<const UScriptStruct*>(lua_touserdata(L, lua_upvalueindex(1)));
		if (Struct == nullptr)
		{
			lua_pushnil(L);
			return 1;
		}
		const int NumArgs = lua_gettop(L);
		// A single table is read as the whole struct: FTransform({X = 1}) does not set the
		// translation, whereas FTransform({Translation = {X = 1}}) does. Any other arguments are
		// gathered first: FLinearColor(1, 0.5, 0) becomes {1, 0.5, 0}, and alpha keeps the 1 set
		// below.
		if (NumArgs > 1 || (NumArgs == 1 && !lua_istable(L, 1)))
		{
			// Positional members become one table, read like a table argument.
			lua_createtable(L, NumArgs, 0);
			for (int I = 1; I <= NumArgs; ++I)
			{
				lua_pushvalue(L, I);
				lua_rawseti(L, -2, I);
			}
			// Moves the new table into slot 1, and the next line drops the remaining arguments, so
			// that ReadStruct finds its input at index 1 in both cases.
			lua_replace(L, 1);
			lua_settop(L, 1);
		}
		const TSharedPtr<VornicLua::FStructValue> Made = MakeShared<VornicLua::FStructValue>(Struct);
		if (FLinearColor* Color = Made->As<FLinearColor>())
		{
			// A colour given without alpha is opaque.
			*Color = FLinearColor(0, 0, 0, 1);
		}
		if (NumArgs > 0)
		{
			ReadStruct(L, 1, Struct, Made->Get(), BindingDepth());
		}
		PushStructBox(L, FLuaStructBox{Made, nullptr});
		return 1;
	}

	// ---- Engine arrays ----

	const char* KindName(const VornicLua::FArray& Array)
	{
		switch (Array.Kind)
		{
		case VornicLua::EArrayElement::Text:
			return "FString";
		case VornicLua::EArrayElement::Integer:
			return "int32";
		case VornicLua::EArrayElement::Number:
			return "double";
		case VornicLua::EArrayElement::Boolean:
			return "bool";
		default:
			return "Object";
		}
	}

	void PushElement(lua_State* L, const VornicLua::FArray& Array, int32 Position)
	{
		// Callers can pass PositionArg's -1 straight in and get nil. A value is pushed on this
		// path as well, since they return or store exactly one.
		if (!Array.Elements.IsValidIndex(Position) || !lua_checkstack(L, 4))
		{
			lua_pushnil(L);
			return;
		}
		const VornicLua::FArrayElement& Element = Array.Elements[Position];
		switch (Array.Kind)
		{
		case VornicLua::EArrayElement::Object:
			VornicLua::PushObject(L, Array.ObjectAt(Position));
			return;
		case VornicLua::EArrayElement::Text:
			PushText(L, Element.Text);
			return;
		case VornicLua::EArrayElement::Integer:
			lua_pushinteger(L, lua_Integer(Element.Integer));
			return;
		case VornicLua::EArrayElement::Number:
			lua_pushnumber(L, Element.Number);
			return;
		case VornicLua::EArrayElement::Boolean:
			lua_pushboolean(L, Element.bBoolean);
			return;
		}
		lua_pushnil(L);
	}

	// The Lua value at Index as an element of the array; false when the array cannot take it.
	bool ReadElement(lua_State* L, int Index, const VornicLua::FArray& Array, VornicLua::FArrayElement& Out)
	{
		const int Type = lua_type(L, Index);
		switch (Array.Kind)
		{
		case VornicLua::EArrayElement::Object:
		{
			// Nil is a valid element only for objects, where it stores an empty reference and does
			// not shorten the array. The other kinds refuse it.
			if (Type == LUA_TNIL || Type == LUA_TNONE)
			{
				Out.Object = nullptr;
				return true;
			}
			UObject* Object = VornicLua::ToObject(L, Index);
			if (Object == nullptr || (Array.Class && !Object->IsA(Array.Class)))
			{
				return false;
			}
			Out.Object = Object;
			return true;
		}
		case VornicLua::EArrayElement::Text:
			// Stricter than ToText, which also takes numbers: a text array accepts strings only.
			if (Type != LUA_TSTRING)
			{
				return false;
			}
			Out.Text = ToText(L, Index);
			return true;
		case VornicLua::EArrayElement::Integer:
			if (Type != LUA_TNUMBER)
			{
				return false;
			}
			// Fractions are cut off, so 2.9 is stored as 2.
			Out.Integer = ToInteger(L, Index);
			return true;
		case VornicLua::EArrayElement::Number:
			if (Type != LUA_TNUMBER)
			{
				return false;
			}
			Out.Number = lua_tonumber(L, Index);
			return true;
		case VornicLua::EArrayElement::Boolean:
			if (Type != LUA_TBOOLEAN)
			{
				return false;
			}
			Out.bBoolean = lua_toboolean(L, Index) != 0;
			return true;
		}
		return false;
	}

	// A 1-based position argument as a 0-based index, -1 when it is no integer position.
	int32 PositionArg(lua_State* L, int Index, int32 Num)
	{
		int bIsInteger = 0;
		const lua_Integer Position = lua_tointegerx(L, Index, &bIsInteger);
		// With Num 3, positions 1 to 3 give 0 to 2, while 0, 4 and 2.5 give -1. The range is
		// checked before narrowing, so a huge position cannot wrap into a valid index.
		return bIsInteger && Position >= 1 && Position <= lua_Integer(Num) ? int32(Position - 1) : -1;
	}

	int ArrayNum(lua_State* L)
	{
		const VornicLua::FArray* Array = ToArrayBox(L, 1);
		lua_pushinteger(L, Array ? lua_Integer(Array->Elements.Num()) : 0);
		return 1;
	}

	int ArrayGet(lua_State* L)
	{
		const VornicLua::FArray* Array = ToArrayBox(L, 1);
		if (Array == nullptr)
		{
			lua_pushnil(L);
			return 1;
		}
		PushElement(L, *Array, PositionArg(L, 2, Array->Elements.Num()));
		return 1;
	}

	int ArraySet(lua_State* L)
	{
		VornicLua::FArray* Array = ToArrayBox(L, 1);
		const int32 At = Array ? PositionArg(L, 2, Array->Elements.Num()) : -1;
		// The value is read into a temporary first, so one that is refused leaves the stored
		// element as it was. At is only non-negative when Array is not null, which guards the
		// dereference.
		VornicLua::FArrayElement Element;
		if (At >= 0 && ReadElement(L, 3, *Array, Element))
		{
			Array->Elements[At] = MoveTemp(Element);
		}
		return 0;
	}

	// Add(Value): the new element's position, nil when the array does not take the value.
	int ArrayAdd(lua_State* L)
	{
		VornicLua::FArray* Array = ToArrayBox(L, 1);
		VornicLua::FArrayElement Element;
		if (Array == nullptr || Array->Elements.Num() >= MaxArrayElements() || !ReadElement(L, 2, *Array, Element))
		{
			lua_pushnil(L);
			return 1;
		}
		Array->Elements.Add(MoveTemp(Element));
		// The count after adding is also the 1-based position of the new element.
		lua_pushinteger(L, lua_Integer(Array->Elements.Num()));
		return 1;
	}

	int ArrayRemove(lua_State* L)
	{
		VornicLua::FArray* Array = ToArrayBox(L, 1);
		const int32 At = Array ? PositionArg(L, 2, Array->Elements.Num()) : -1;
		if (At >= 0)
		{
			// Later elements move down: removing position 2 from [a, b, c] gives [a, c]. A script
			// that removes while looping should go from the end to the start.
			Array->Elements.RemoveAt(At);
		}
		return 0;
	}

	int ArrayClear(lua_State* L)
	{
		if (VornicLua::FArray* Array = ToArrayBox(L, 1))
		{
			Array->Elements.Empty();
		}
		return 0;
	}

	int ArrayToTable(lua_State* L)
	{
		const VornicLua::FArray* Array = ToArrayBox(L, 1);
		const int32 Num = Array ? Array->Elements.Num() : 0;
		lua_createtable(L, Num, 0);
		for (int32 I = 0; I < Num; ++I)
		{
			// Builds a separate table, so later changes to either side do not show in the other.
			PushElement(L, *Array, I);
			lua_rawseti(L, -2, lua_Integer(I) + 1);
		}
		return 1;
	}

	int ArrayIndex(lua_State* L)
	{
		const VornicLua::FArray* Array = ToArrayBox(L, 1);
		if (Array == nullptr)
		{
			lua_pushnil(L);
			return 1;
		}
		if (lua_type(L, 2) == LUA_TNUMBER)
		{
			// Position 0 and positions past the end give nil, which is also what ends an ipairs
			// loop.
			PushElement(L, *Array, PositionArg(L, 2, Array->Elements.Num()));
			return 1;
		}
		static const luaL_Reg Methods[] = {
			{"Num", &ArrayNum},
			{"Length", &ArrayNum},
			{"Get", &ArrayGet},
			{"Set", &ArraySet},
			{"Add", &ArrayAdd},
			{"Remove", &ArrayRemove},
			{"Clear", &ArrayClear},
			{"ToTable", &ArrayToTable},
		};
		const char* Key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
		for (const luaL_Reg& Method : Methods)
		{
			if (FCStringAnsi::Strcmp(Method.name, Key) == 0)
			{
				// Returned as a plain function without the array bound to it, so scripts need the
				// colon form. Each method checks its first argument again through ToArrayBox.
				lua_pushcfunction(L, Method.func);
				return 1;
			}
		}
		lua_pushnil(L);
		return 1;
	}

	int ArrayNewIndex(lua_State* L)
	{
		// __newindex passes array, key and value in the order Set takes its arguments. Assigning
		// one past the end does not append, as the position is out of range; Add is the way to
		// grow an array.
		return lua_type(L, 2) == LUA_TNUMBER ? ArraySet(L) : 0;
	}

	int ArrayToString(lua_State* L)
	{
		const VornicLua::FArray* Array = ToArrayBox(L, 1);
		lua_pushfstring(L, "TArray(%s): %d", Array ? KindName(*Array) : "?", Array ? Array->Elements.Num() : 0);
		return 1;
	}

	int ArrayCollect(lua_State* L)
	{
		if (VornicLua::FArray* Array = ToArrayBox(L, 1))
		{
			Array->~FArray();
		}
		return 0;
	}

	// TArray(Kind): an empty array of texts, integers, numbers, booleans or objects of a class.
	int ConstructArray(lua_State* L)
	{
		const FString Kind = ToText(L, 1);
		VornicLua::FArray Array;
		if (Kind == TEXT("FString") || Kind == TEXT("FName") || Kind == TEXT("FText") || Kind == TEXT("String"))
		{
			Array.Kind = VornicLua::EArrayElement::Text;
		}
		else if (Kind == TEXT("int32") || Kind == TEXT("int64") || Kind == TEXT("uint8") || Kind == TEXT("Integer"))
		{
			Array.Kind = VornicLua::EArrayElement::Integer;
		}
		else if (Kind == TEXT("float") || Kind == TEXT("double") || Kind == TEXT("Number"))
		{
			Array.Kind = VornicLua::EArrayElement::Number;
		}
		else if (Kind == TEXT("bool") || Kind == TEXT("Boolean"))
		{
			Array.Kind = VornicLua::EArrayElement::Boolean;
		}
		else
		{
			// Class names are taken with or without their U or A prefix.
			const UClass* Class = Kind.IsEmpty() ? nullptr : FindFirstObject<UClass>(*Kind);
			// The exact name has been tried already, so a class whose own name begins with one of
			// these letters is found whole. AActor fails there and is looked up again as Actor.
			if (Class == nullptr && Kind.Len() > 1 && (Kind[0] == TCHAR('U') || Kind[0] == TCHAR('A')))
			{
				Class = FindFirstObject<UClass>(*Kind.Mid(1));
			}
			if (Class == nullptr)
			{
				lua_pushnil(L);
				return 1;
			}
			// Kind is not assigned on this path and keeps the value a new FArray starts with.
			Array.Class = Class;
		}
		VornicLua::PushArray(L, Array);
		return 1;
	}
}

void VornicLua::PushObject(lua_State* L, UObject* Object)
{
	if (!lua_checkstack(L, 4))
	{
		return;
	}
	if (!IsValid(Object))
	{
		lua_pushnil(L);
		return;
	}
	// The cache makes repeated pushes of one object yield the same userdata, so scripts can
	// compare objects with == and use them as table keys.
	PushCache(L);
	lua_rawgetp(L, -1, Object);
	// An entry of an earlier object at the same address is replaced.
	if (const FLuaObjectBox* Cached = ToBox(L, -1); Cached && Cached->Weak.Get() == Object)
	{
		// Takes the cache table out from under the result, leaving only the userdata.
		lua_remove(L, -2);
		return;
	}
	lua_pop(L, 1);
	void* Memory = lua_newuserdatauv(L, sizeof(FLuaObjectBox), 0);
	new (Memory) FLuaObjectBox{FWeakObjectPtr(Object)};
	PushMetatable(L);
	lua_setmetatable(L, -2);
	lua_pushvalue(L, -1);
	// The stack holds the cache, the userdata and its copy, so the cache is at -3. The call pops
	// the copy and leaves the userdata to be returned.
	lua_rawsetp(L, -3, Object);
	lua_remove(L, -2);
}

UObject* VornicLua::ToObject(lua_State* L, int Index)
{
	const FLuaObjectBox* Box = L ? ToBox(L, Index) : nullptr;
	UObject* Object = Box ? Box->Weak.Get() : nullptr;
	// An object marked for destruction may still be in memory; IsValid turns it away as well.
	return IsValid(Object) ? Object : nullptr;
}

bool VornicLua::SetGlobalObject(lua_State* L, const char* Name, UObject* Object)
{
	if (L == nullptr || Name == nullptr)
	{
		return false;
	}
	// A null or invalid object is pushed as nil, so this also serves to clear the global.
	PushObject(L, Object);
	lua_setglobal(L, Name);
	return true;
}

bool VornicLua::CallGlobalWithObjects(lua_State* L, const char* Function, std::initializer_list<UObject*> Objects, FString* OutError)
{
	if (L == nullptr || Function == nullptr || !lua_checkstack(L, static_cast<int>(Objects.size()) + 2))
	{
		// OutError is not written on this path, unlike the failures below.
		return false;
	}
	const int Top = lua_gettop(L);
	if (lua_getglobal(L, Function) != LUA_TFUNCTION)
	{
		lua_settop(L, Top);
		if (OutError)
		{
			*OutError = FString(TEXT("no Lua function ")) + UTF8_TO_TCHAR(Function);
		}
		return false;
	}
	for (UObject* Object : Objects)
	{
		// An invalid object becomes a nil argument and still takes its place, so the arguments
		// after it do not shift and the count passed to the call stays right.
		PushObject(L, Object);
	}
	FString Error;
	const bool bOk = UnLua::ProtectedCall(L, static_cast<int>(Objects.size()), 0, Error);
	if (!bOk && OutError)
	{
		*OutError = Error;
	}
	// Restores the caller's stack height whatever the call left behind.
	lua_settop(L, Top);
	return bOk;
}

VornicLua::FStructValue::FStructValue(const UScriptStruct* InStruct, const void* Source) : Struct(InStruct)
{
	check(Struct);
	// At least 16, or more if the struct asks for it. The mask below only works for powers of two,
	// which C++ alignments are.
	const int32 Alignment = FMath::Max(16, Struct->GetMinAlignment());
	Storage.SetNumZeroed(FMath::Max(1, Struct->GetStructureSize()) + Alignment);
	// With alignment 32 and a buffer at 0x1010, adding 31 gives 0x102F and the mask gives 0x1020.
	// The extra Alignment bytes in Storage cover the distance skipped.
	Data = reinterpret_cast<void*>((reinterpret_cast<UPTRINT>(Storage.GetData()) + UPTRINT(Alignment - 1)) & ~UPTRINT(Alignment - 1));
	// Must come before the copy, which assigns to members that already have to be constructed.
	Struct->InitializeStruct(Data);
	if (Source)
	{
		Struct->CopyScriptStruct(Data, Source);
	}
}

VornicLua::FStructValue::~FStructValue()
{
	// The body runs before the members are destroyed, so Storage still backs Data at this point.
	Struct->DestroyStruct(Data);
}

void VornicLua::PushStructRef(lua_State* L, const TSharedPtr<FStructValue>& Value)
{
	if (!Value)
	{
		lua_pushnil(L);
		return;
	}
	// Only a weak reference is stored: the caller has to hold the shared pointer for as long as
	// scripts should see the value. Changes made by a script land in the caller's own struct.
	PushStructBox(L, FLuaStructBox{nullptr, Value});
}

void VornicLua::PushStruct(lua_State* L, const UScriptStruct* Struct, const void* Value)
{
	if (Struct == nullptr)
	{
		lua_pushnil(L);
		return;
	}
	// A null Value is allowed and gives a struct in its initialised state.
	PushStructBox(L, FLuaStructBox{MakeShared<FStructValue>(Struct, Value), nullptr});
}

VornicLua::FStructValue* VornicLua::ToStruct(lua_State* L, int Index, const UScriptStruct* Struct)
{
	const FLuaStructBox* Box = L ? ToStructBox(L, Index) : nullptr;
	if (Box == nullptr)
	{
		return nullptr;
	}
	// A lent value is kept alive by its C++ holder; the pin only asks whether it still is.
	FStructValue* Value = Box->Owned ? Box->Owned.Get() : Box->Lent.Pin().Get();
	// A null Struct accepts a value of any type. The pointer is borrowed from the box or from the
	// C++ holder and must not be kept beyond them.
	return Value && (Struct == nullptr || Value->GetStruct() == Struct) ? Value : nullptr;
}

UObject* VornicLua::FArray::ObjectAt(int32 Index) const
{
	UObject* Object = Elements.IsValidIndex(Index) ? Elements[Index].Object.Get() : nullptr;
	return IsValid(Object) ? Object : nullptr;
}

void VornicLua::PushArray(lua_State* L, const FArray& Array)
{
	if (!lua_checkstack(L, 4))
	{
		return;
	}
	void* Memory = lua_newuserdatauv(L, sizeof(FArray), 0);
	// Lua gets its own copy, so changes made by a script do not reach the caller's array; C++ sees
	// them by reading the userdata through ToArray.
	new (Memory) FArray(Array);
	if (luaL_newmetatable(L, ArrayMeta))
	{
		static const luaL_Reg Methods[] = {
			{"__index", &ArrayIndex},
			{"__newindex", &ArrayNewIndex},
			{"__len", &ArrayNum},
			{"__tostring", &ArrayToString},
			{"__gc", &ArrayCollect},
			{nullptr, nullptr},
		};
		SetMetaFields(L, ArrayMeta, Methods);
	}
	lua_setmetatable(L, -2);
}

const VornicLua::FArray* VornicLua::ToArray(lua_State* L, int Index)
{
	// Points into memory owned by Lua, so it is valid only while the userdata stays reachable, for
	// example on the stack.
	return L ? ToArrayBox(L, Index) : nullptr;
}

void VornicLua::RegisterValueTypes(lua_State* L)
{
	if (L == nullptr || !lua_checkstack(L, 2))
	{
		return;
	}
	for (const UScriptStruct* Struct : {TBaseStructure<FLinearColor>::Get(), TBaseStructure<FTransform>::Get()})
	{
		// The upvalue tells the shared ConstructStruct which type to build. The cast only
		// satisfies the Lua signature, as ConstructStruct reads the pointer back as const.
		lua_pushlightuserdata(L, const_cast<UScriptStruct*>(Struct));
		lua_pushcclosure(L, &ConstructStruct, 1);
		const FTCHARToUTF8 Name(*Struct->GetStructCPPName());
		lua_setglobal(L, Name.Get());
	}
	lua_pushcfunction(L, &ConstructArray);
	lua_setglobal(L, "TArray");
}
