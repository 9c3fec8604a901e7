// Engine objects as Lua values: a script's value is one of the object's holds (ObjectHold.h, so that
// an object made for scripts lives while a script refers to it). Scripts call an object's reflected
// functions with method syntax (obj:Name(args)) and read or write its reflected properties (obj.Name). Arguments
// are converted from Lua by the parameters' types; the result comes back first, followed by the out
// parameters. A call on a dead object, or a missing argument, never raises a script error: the
// function gets its parameter defaults and a dead object answers nil.
#pragma once

#include "CoreMinimal.h"
#include "UObject/CoreStructs.h"
#include "UObject/ObjectHold.h"
#include "UObject/WeakObjectPtr.h"

#include <initializer_list>

struct lua_State;
class UClass;
class UObject;
class UScriptStruct;

namespace VornicLua
{
	// Pushes the object (nil for a null or dead one). The same live object is always the same Lua
	// value, so scripts can compare objects with ==.
	VORNICRIZIZIRI_API void PushObject(lua_State* L, UObject* Object);
	// The live object at that stack index, null for anything else.
	VORNICRIZIZIRI_API UObject* ToObject(lua_State* L, int Index);
	// Sets a Lua global to the object (nil for null). False for a null state.
	VORNICRIZIZIRI_API bool SetGlobalObject(lua_State* L, const char* Name, UObject* Object);
	// Calls the global Lua function with the objects as its arguments (nil for null ones), under the
	// instruction budget; false with Lua's error text when there is no such function or it fails.
	// The stack is left as it was.
	VORNICRIZIZIRI_API bool CallGlobalWithObjects(lua_State* L, const char* Function, std::initializer_list<UObject*> Objects,
		FString* OutError = nullptr);
	// Nesting of tables that the conversions follow before they give up (cyclic tables end there):
	// Engine ini [VornicScripts] MaxBindingDepth, 16 levels.

	// One value of a reflected struct type in storage of its own. Scripts see it as a userdata whose
	// fields are the struct's members (a transform's are Translation, Rotation and Scale3D).
	class VORNICRIZIZIRI_API FStructValue
	{
	public:
		// A copy of Source, or the struct's default value when Source is null.
		FStructValue(const UScriptStruct* InStruct, const void* Source = nullptr);
		~FStructValue();
		FStructValue(const FStructValue&) = delete;
		FStructValue& operator=(const FStructValue&) = delete;

		const UScriptStruct* GetStruct() const { return Struct; }
		void* Get() const { return Data; }
		// The value as T when it is of T's struct type, else null.
		template <typename T>
		T* As() const
		{
			return Struct == TBaseStructure<T>::Get() ? static_cast<T*>(Data) : nullptr;
		}

	private:
		const UScriptStruct* Struct;
		TArray<uint8> Storage;
		void* Data = nullptr;
	};

	// Pushes a struct value lent by C++: the script reads and writes this very value while any C++
	// holder keeps it; once the last one drops it, the Lua value reads as nil.
	VORNICRIZIZIRI_API void PushStructRef(lua_State* L, const TSharedPtr<FStructValue>& Value);
	// Pushes a copy of the value that belongs to Lua.
	VORNICRIZIZIRI_API void PushStruct(lua_State* L, const UScriptStruct* Struct, const void* Value);
	// The struct value at that stack index (lent and still held, or Lua's own), null for anything else;
	// with a struct given, only a value of that struct type.
	VORNICRIZIZIRI_API FStructValue* ToStruct(lua_State* L, int Index, const UScriptStruct* Struct = nullptr);

	// What an engine array holds.
	enum class EArrayElement : uint8
	{
		Object,
		Text,
		Integer,
		Number,
		Boolean,
	};

	// One element; only the member of the array's element kind is used.
	struct FArrayElement
	{
		FObjectHold Object;
		FString Text;
		int64 Integer = 0;
		double Number = 0.0;
		bool bBoolean = false;
	};

	// An engine array as scripts see it: a userdata of elements of one kind, counted from 1, with
	// Num, Get, Set, Add, Remove, Clear and ToTable, # and indexing. Objects are held (ObjectHold.h:
	// an object made for scripts lives while an array keeps it); an object that is gone reads as nil.
	// Object arrays take only objects of their class.
	struct VORNICRIZIZIRI_API FArray
	{
		EArrayElement Kind = EArrayElement::Object;
		const UClass* Class = nullptr;
		TArray<FArrayElement> Elements;

		template <typename T>
		static FArray OfObjects(const UClass* InClass, const TArray<T*>& Objects)
		{
			FArray Array;
			Array.Class = InClass;
			Array.Elements.Reserve(Objects.Num());
			for (T* Object : Objects)
			{
				Array.Elements.AddDefaulted_GetRef().Object = Object;
			}
			return Array;
		}
		// The live object of an element, null for anything else.
		UObject* ObjectAt(int32 Index) const;
	};

	// Pushes a copy of the array that belongs to Lua.
	VORNICRIZIZIRI_API void PushArray(lua_State* L, const FArray& Array);
	// The engine array at that stack index, null for anything else (the pointer lives as long as the
	// Lua value).
	VORNICRIZIZIRI_API const FArray* ToArray(lua_State* L, int Index);

	// Lets scripts make values of their own: FLinearColor(R, G, B, A) (opaque without A),
	// FTransform(Translation, Rotation, Scale3D) or either from one table of its members, and
	// TArray(Kind) with Kind "FString", "int32", "double", "bool" or a class name such as "Object".
	VORNICRIZIZIRI_API void RegisterValueTypes(lua_State* L);
}
