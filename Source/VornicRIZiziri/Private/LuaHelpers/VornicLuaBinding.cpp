#include "LuaHelpers/VornicLuaBinding.h"

#include "UObject/Class.h"
#include "UObject/CoreStructs.h"
#include "UObject/Object.h"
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
	// Elements a table may give to an engine array.
	constexpr lua_Integer MaxArrayElements = 1 << 20;

	struct FLuaObjectBox
	{
		FWeakObjectPtr Weak;
	};

	FLuaObjectBox* ToBox(lua_State* L, int Index)
	{
		return static_cast<FLuaObjectBox*>(luaL_testudata(L, Index, ObjectMeta));
	}

	FString ToText(lua_State* L, int Index)
	{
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
		constexpr double Limit = 9.2e18;
		return static_cast<int64>(std::trunc(std::fmax(-Limit, std::fmin(Limit, Number))));
	}

	double ToNumber(lua_State* L, int Index, bool bSingle)
	{
		const double Number = lua_tonumberx(L, Index, nullptr);
		if (bSingle && std::isfinite(Number))
		{
			return std::fmax(-double(FLT_MAX), std::fmin(double(FLT_MAX), Number));
		}
		return Number;
	}

	void PushValue(lua_State* L, const FProperty* Property, const void* Value, int32 Depth);
	void ReadValue(lua_State* L, int Index, const FProperty* Property, void* Value, int32 Depth);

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
		return FVector(NumberField(L, Index, "X", 1, Default.X), NumberField(L, Index, "Y", 2, Default.Y),
			NumberField(L, Index, "Z", 3, Default.Z));
	}

	FTransform ReadTransform(lua_State* L, int Index)
	{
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
		lua_pop(L, 1);
		if (PushField(L, Index, "Rotation", 2) == LUA_TTABLE)
		{
			const int R = lua_gettop(L);
			T.SetRotation(FQuat(NumberField(L, R, "X", 1, 0), NumberField(L, R, "Y", 2, 0), NumberField(L, R, "Z", 3, 0),
				NumberField(L, R, "W", 4, 1)));
		}
		lua_pop(L, 1);
		if (PushField(L, Index, "Scale3D", 3) == LUA_TTABLE)
		{
			T.SetScale3D(ReadVector(L, -1, FVector::OneVector));
		}
		lua_pop(L, 1);
		return T;
	}

	void PushStruct(lua_State* L, const UScriptStruct* Struct, const void* Value, int32 Depth)
	{
		if (Struct == TBaseStructure<FTransform>::Get())
		{
			PushTransform(L, *static_cast<const FTransform*>(Value));
			return;
		}
		lua_newtable(L);
		for (const FProperty* Member : Struct->GetAllProperties())
		{
			PushValue(L, Member, Member->ContainerPtrToValuePtr<void>(Value), Depth + 1);
			const FTCHARToUTF8 Name(*Member->GetName());
			lua_setfield(L, -2, Name.Get());
		}
	}

	void ReadStruct(lua_State* L, int Index, const UScriptStruct* Struct, void* Value, int32 Depth)
	{
		if (!lua_istable(L, Index))
		{
			return;
		}
		if (Struct == TBaseStructure<FTransform>::Get())
		{
			*static_cast<FTransform*>(Value) = ReadTransform(L, Index);
			return;
		}
		Index = lua_absindex(L, Index);
		lua_Integer Position = 1;
		for (const FProperty* Member : Struct->GetAllProperties())
		{
			const FTCHARToUTF8 Name(*Member->GetName());
			if (PushField(L, Index, Name.Get(), Position++) != LUA_TNIL)
			{
				ReadValue(L, -1, Member, Member->ContainerPtrToValuePtr<void>(Value), Depth + 1);
			}
			lua_pop(L, 1);
		}
	}

	// The value at Value (the property's own address, not its container's) as one Lua value.
	void PushValue(lua_State* L, const FProperty* Property, const void* Value, int32 Depth)
	{
		if (Depth > VornicLua::MaxDepth || !lua_checkstack(L, 4))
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
			PushStruct(L, Struct->GetStruct(), Value, Depth);
		}
		else if (const FArrayProperty* Array = CastField<FArrayProperty>(Property))
		{
			FScriptArrayHelper Helper(Array, Value);
			const int32 Num = Helper.Num();
			lua_createtable(L, Num, 0);
			for (int32 I = 0; I < Num; ++I)
			{
				PushValue(L, Array->Inner, Helper.GetRawPtr(I), Depth + 1);
				lua_rawseti(L, -2, static_cast<lua_Integer>(I) + 1);
			}
		}
		else
		{
			lua_pushnil(L);
		}
	}

	// Sets the value at Value from the Lua value at Index; a value of the wrong kind leaves it as it is.
	void ReadValue(lua_State* L, int Index, const FProperty* Property, void* Value, int32 Depth)
	{
		if (Depth > VornicLua::MaxDepth || !lua_checkstack(L, 4))
		{
			return;
		}
		const int Type = lua_type(L, Index);
		if (Type == LUA_TNONE || Type == LUA_TNIL)
		{
			if (const FObjectPropertyBase* Object = CastField<FObjectPropertyBase>(Property))
			{
				Object->SetObjectPropertyValue(Value, nullptr);
			}
			return;
		}
		if (const FBoolProperty* Bool = CastField<FBoolProperty>(Property))
		{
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
			Object->SetObjectPropertyValue(Value, Given && (!Class || Given->IsA(Class)) ? Given : nullptr);
		}
		else if (const FStructProperty* Struct = CastField<FStructProperty>(Property))
		{
			ReadStruct(L, Index, Struct->GetStruct(), Value, Depth);
		}
		else if (const FArrayProperty* Array = CastField<FArrayProperty>(Property))
		{
			if (Type != LUA_TTABLE)
			{
				return;
			}
			Index = lua_absindex(L, Index);
			const lua_Integer Len = static_cast<lua_Integer>(lua_rawlen(L, Index));
			const int32 Num = static_cast<int32>(Len < MaxArrayElements ? Len : MaxArrayElements);
			FScriptArrayHelper Helper(Array, Value);
			Helper.Resize(Num);
			for (int32 I = 0; I < Num; ++I)
			{
				lua_rawgeti(L, Index, static_cast<lua_Integer>(I) + 1);
				ReadValue(L, -1, Array->Inner, Helper.GetRawPtr(I), Depth + 1);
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
			Storage.SetNumZeroed(static_cast<int32>(Function->ParmsSize) + 16);
			Data = reinterpret_cast<void*>((reinterpret_cast<UPTRINT>(Storage.GetData()) + 15) & ~UPTRINT(15));
			Function->InitializeParms(Data);
		}
		~FParms() { Function->DestroyParms(Data); }
		FParms(const FParms&) = delete;
		FParms& operator=(const FParms&) = delete;
		void* Get() const { return Data; }

	private:
		const UFunction* Function;
		TArray<uint8> Storage;
		void* Data = nullptr;
	};

	bool IsResult(const FProperty* P)
	{
		return P->HasAnyPropertyFlags(CPF_ReturnParm) ||
			(P->HasAnyPropertyFlags(CPF_OutParm) && !P->HasAnyPropertyFlags(CPF_ConstParm));
	}

	// obj:Function(...): arguments in parameter order (out parameters may be given or left out),
	// results: the return value, then the out parameters.
	int CallFunction(lua_State* L)
	{
		UFunction* Function = static_cast<UFunction*>(lua_touserdata(L, lua_upvalueindex(1)));
		UObject* Object = VornicLua::ToObject(L, 1);
		if (Function == nullptr || Object == nullptr)
		{
			lua_pushnil(L);
			return 1;
		}
		int Results = 0;
		{
			FParms Parms(Function);
			int Arg = 2;
			for (FProperty* P : Function->GetOwnProperties())
			{
				if (P->HasAnyPropertyFlags(CPF_ReturnParm))
				{
					continue;
				}
				const int Here = Arg++;
				if (lua_isnoneornil(L, Here))
				{
					if (const FString* Default = Function->ParameterDefaults.Find(P->GetFName()))
					{
						P->SetValueFromText_InContainer(*Default, Parms.Get());
					}
					continue;
				}
				ReadValue(L, Here, P, P->ContainerPtrToValuePtr<void>(Parms.Get()), 0);
			}
			Object->ProcessEvent(Function, Parms.Get());

			if (const FProperty* Return = Function->GetReturnProperty())
			{
				PushValue(L, Return, Return->ContainerPtrToValuePtr<void>(Parms.Get()), 0);
				++Results;
			}
			for (const FProperty* P : Function->GetOwnProperties())
			{
				if (!P->HasAnyPropertyFlags(CPF_ReturnParm) && IsResult(P) && lua_checkstack(L, 2))
				{
					PushValue(L, P, P->ContainerPtrToValuePtr<void>(Parms.Get()), 0);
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
		const FName Name(*ToText(L, KeyIndex), FNAME_Find);
		return Name.IsNone() ? nullptr : Object->GetClass()->FindPropertyByName(Name);
	}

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
		if (UFunction* Function = Object->GetClass()->FindFunctionByName(Name))
		{
			lua_pushlightuserdata(L, Function);
			lua_pushcclosure(L, &CallFunction, 1);
			return 1;
		}
		if (const FProperty* Property = FindProperty(Object, L, 2))
		{
			PushValue(L, Property, Property->ContainerPtrToValuePtr<void>(Object), 0);
			return 1;
		}
		return 0;
	}

	int NewIndex(lua_State* L)
	{
		UObject* Object = VornicLua::ToObject(L, 1);
		if (const FProperty* Property = Object ? FindProperty(Object, L, 2) : nullptr)
		{
			ReadValue(L, 3, Property, Property->ContainerPtrToValuePtr<void>(Object), 0);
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
			Box->~FLuaObjectBox();
		}
		return 0;
	}

	void PushMetatable(lua_State* L)
	{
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
			lua_pushliteral(L, "v");
			lua_setfield(L, -2, "__mode");
			lua_setmetatable(L, -2);
			lua_pushvalue(L, -1);
			lua_setfield(L, LUA_REGISTRYINDEX, ObjectCache);
		}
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
	PushCache(L);
	lua_rawgetp(L, -1, Object);
	// An entry of an earlier object at the same address is replaced.
	if (const FLuaObjectBox* Cached = ToBox(L, -1); Cached && Cached->Weak.Get() == Object)
	{
		lua_remove(L, -2);
		return;
	}
	lua_pop(L, 1);
	void* Memory = lua_newuserdatauv(L, sizeof(FLuaObjectBox), 0);
	new (Memory) FLuaObjectBox{FWeakObjectPtr(Object)};
	PushMetatable(L);
	lua_setmetatable(L, -2);
	lua_pushvalue(L, -1);
	lua_rawsetp(L, -3, Object);
	lua_remove(L, -2);
}

UObject* VornicLua::ToObject(lua_State* L, int Index)
{
	const FLuaObjectBox* Box = L ? ToBox(L, Index) : nullptr;
	UObject* Object = Box ? Box->Weak.Get() : nullptr;
	return IsValid(Object) ? Object : nullptr;
}

bool VornicLua::SetGlobalObject(lua_State* L, const char* Name, UObject* Object)
{
	if (L == nullptr || Name == nullptr)
	{
		return false;
	}
	PushObject(L, Object);
	lua_setglobal(L, Name);
	return true;
}

bool VornicLua::CallGlobalWithObjects(lua_State* L, const char* Function, std::initializer_list<UObject*> Objects, FString* OutError)
{
	if (L == nullptr || Function == nullptr || !lua_checkstack(L, static_cast<int>(Objects.size()) + 2))
	{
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
		PushObject(L, Object);
	}
	FString Error;
	const bool bOk = UnLua::ProtectedCall(L, static_cast<int>(Objects.size()), 0, Error);
	if (!bOk && OutError)
	{
		*OutError = Error;
	}
	lua_settop(L, Top);
	return bOk;
}
