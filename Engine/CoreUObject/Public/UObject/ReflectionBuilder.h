// What the generated reflection tables call: building classes, structs, enums and functions, and
// choosing the property kind of a member from its C++ type.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/Map.h"
#include "Containers/Set.h"
#include "Templates/SubclassOf.h"
#include "UObject/Class.h"
#include "UObject/CoreStructs.h"
#include "UObject/Interface.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UnrealType.h"

#include <initializer_list>
#include <type_traits>

class FObjectInitializer;

// Core engine structs (FVector, FGuid, ...) have no generated StaticStruct; the object module
// describes them by hand and TBaseStructure<T>::Get() answers their struct object.
template <typename T>
struct TBaseStructure;

namespace UE::CoreUObject::Private
{
	struct FClassParams
	{
		const TCHAR* Name;
		const TCHAR* Package;
		FClassGetter Super;
		SIZE_T Size;
		SIZE_T Align;
		FClassConstructor Construct;
		EClassFlags Flags;
		const TCHAR* ConfigName;
		void (*Build)(UClass*);
		const FClassGetter* Interfaces;
		int32 NumInterfaces;
		FMetaInit Meta;
	};

	struct FStructParams
	{
		const TCHAR* Name;
		const TCHAR* Package;
		FStructGetter Super;
		const FStructOps* Ops;
		void (*Build)(UScriptStruct*);
		FMetaInit Meta;
	};

	struct FEnumEntryInit
	{
		const TCHAR* Name;
		int64 Value;
		FMetaInit Meta;
	};

	COREUOBJECT_API UClass* ConstructClass(const FClassParams& Params);
	COREUOBJECT_API UScriptStruct* ConstructStruct(const FStructParams& Params);
	COREUOBJECT_API UEnum* ConstructEnum(const TCHAR* Name, const TCHAR* Package, UEnum::ECppForm Form, bool bAddMax, FMetaInit Meta, std::initializer_list<FEnumEntryInit> Entries);

	COREUOBJECT_API void AddClassProperty(UClass* Class, FProperty* Property);
	COREUOBJECT_API void AddStructProperty(UScriptStruct* Struct, FProperty* Property);
	COREUOBJECT_API UFunction* AddNativeFunction(UClass* Class, const TCHAR* Name, EFunctionFlags Flags, UFunction::FNativeFuncPtr Exec, UFunction::FValidateFuncPtr Validate, const FParmsOps* Ops, FMetaInit Meta);
	COREUOBJECT_API void AddFunctionParameter(UFunction* Function, FProperty* Parameter);
	COREUOBJECT_API void SetParameterDefault(UFunction* Function, const TCHAR* ParamName, const TCHAR* DefaultText);

	struct COREUOBJECT_API FRegisterClass
	{
		explicit FRegisterClass(FClassGetter Getter);
	};
	struct COREUOBJECT_API FRegisterStruct
	{
		explicit FRegisterStruct(FStructGetter Getter);
	};
	struct COREUOBJECT_API FRegisterEnum
	{
		explicit FRegisterEnum(FEnumGetter Getter);
	};

	template <typename T, typename = void>
	struct THasEquality : std::false_type
	{
	};
	template <typename T>
	struct THasEquality<T, std::void_t<decltype(std::declval<const T&>() == std::declval<const T&>())>> : std::true_type
	{
	};

	template <typename T, typename = void>
	struct THasNetDeltaSerialize : std::false_type
	{
	};
	template <typename T>
	struct THasNetDeltaSerialize<T, std::void_t<decltype(std::declval<T&>().NetDeltaSerialize(std::declval<FNetDeltaSerializeInfo&>()))>> : std::true_type
	{
	};

	template <typename T>
	struct TStructOps
	{
		static const FStructOps* Get()
		{
			static const FStructOps Ops = []
			{
				FStructOps O;
				O.Size = static_cast<int32>(sizeof(T));
				O.Alignment = static_cast<int32>(alignof(T));
				O.Construct = [](void* D) { new (D) T(); };
				O.Destruct = [](void* D) { static_cast<T*>(D)->~T(); };
				if constexpr (std::is_copy_assignable_v<T>)
				{
					O.Copy = [](void* D, const void* S) { *static_cast<T*>(D) = *static_cast<const T*>(S); };
				}
				if constexpr (THasEquality<T>::value)
				{
					O.Identical = [](const void* A, const void* B) -> bool { return *static_cast<const T*>(A) == *static_cast<const T*>(B); };
				}
				if constexpr (THasNetDeltaSerialize<T>::value)
				{
					O.NetDeltaSerialize = [](void* V, FNetDeltaSerializeInfo& Info) -> bool { return static_cast<T*>(V)->NetDeltaSerialize(Info); };
				}
				return O;
			}();
			return &Ops;
		}
	};

	template <typename P>
	using TParmsOps = TStructOps<P>;

	template <typename T>
	struct TStaticStructOf
	{
		static UScriptStruct* Get() { return T::StaticStruct(); }
	};

	template <typename I, typename = void>
	struct TInterfaceClassOf
	{
		static UClass* Get() { return nullptr; }
	};
	template <typename I>
	struct TInterfaceClassOf<I, std::void_t<typename I::UClassType>>
	{
		static UClass* Get() { return I::UClassType::StaticClass(); }
	};

	// Type traits that pick the property kind.
	template <typename T, typename = void>
	struct THasStaticStruct : std::false_type
	{
	};
	template <typename T>
	struct THasStaticStruct<T, std::void_t<decltype(T::StaticStruct())>> : std::true_type
	{
	};
	template <typename T, typename = void>
	struct THasBaseStructure : std::false_type
	{
	};
	template <typename T>
	struct THasBaseStructure<T, std::void_t<decltype(TBaseStructure<T>::Get())>> : std::true_type
	{
	};

	template <typename T>
	UScriptStruct* StructOf()
	{
		if constexpr (THasStaticStruct<T>::value)
		{
			return T::StaticStruct();
		}
		else
		{
			return TBaseStructure<T>::Get();
		}
	}

	template <typename T>
	UClass* ClassOf()
	{
		return T::StaticClass();
	}

	template <typename T>
	struct TPropertyFactory;

	template <typename T>
	FProperty* MakePropertyOfType(const FPropertyParams& Params)
	{
		return TPropertyFactory<std::remove_cv_t<T>>::Make(Params);
	}

	// Inner properties of containers have no name of their own beyond the owner's.
	inline FPropertyParams InnerParams(const FPropertyParams& Outer)
	{
		FPropertyParams P;
		P.Name = Outer.Name;
		P.Offset = 0;
		P.Flags = Outer.Flags & (CPF_Config | CPF_SaveGame | CPF_Transient);
		return P;
	}

	template <typename T>
	struct TPropertyFactory
	{
		static FProperty* Make(const FPropertyParams& Params)
		{
			if constexpr (std::is_same_v<T, bool>)
			{
				return new FBoolProperty(Params);
			}
			else if constexpr (std::is_same_v<T, int8>)
			{
				return new FInt8Property(Params);
			}
			else if constexpr (std::is_same_v<T, int16>)
			{
				return new FInt16Property(Params);
			}
			else if constexpr (std::is_same_v<T, int32>)
			{
				return new FIntProperty(Params);
			}
			else if constexpr (std::is_same_v<T, int64> || std::is_same_v<T, long long>)
			{
				return new FInt64Property(Params);
			}
			else if constexpr (std::is_same_v<T, uint8>)
			{
				return new FByteProperty(Params);
			}
			else if constexpr (std::is_same_v<T, uint16>)
			{
				return new FUInt16Property(Params);
			}
			else if constexpr (std::is_same_v<T, uint32>)
			{
				return new FUInt32Property(Params);
			}
			else if constexpr (std::is_same_v<T, uint64> || std::is_same_v<T, unsigned long long>)
			{
				return new FUInt64Property(Params);
			}
			else if constexpr (std::is_same_v<T, float>)
			{
				return new FFloatProperty(Params);
			}
			else if constexpr (std::is_same_v<T, double>)
			{
				return new FDoubleProperty(Params);
			}
			else if constexpr (std::is_same_v<T, FString>)
			{
				return new FStrProperty(Params);
			}
			else if constexpr (std::is_same_v<T, FName>)
			{
				return new FNameProperty(Params);
			}
			else if constexpr (std::is_same_v<T, FText>)
			{
				return new FTextProperty(Params);
			}
			else if constexpr (std::is_enum_v<T>)
			{
				using U = std::underlying_type_t<T>;
				FNumericProperty* Underlying = static_cast<FNumericProperty*>(MakePropertyOfType<U>(InnerParams(Params)));
				return new FEnumProperty(Params, static_cast<int32>(sizeof(T)), Underlying, &::StaticEnum<T>);
			}
			else if constexpr (TIsTEnumAsByte<T>::Value)
			{
				return new FByteProperty(Params, &::StaticEnum<typename T::EnumType>);
			}
			else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<UClass, std::remove_cv_t<std::remove_pointer_t<T>>>)
			{
				return new FClassProperty(Params, &ClassOf<UObject>);
			}
			else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<UObject, std::remove_cv_t<std::remove_pointer_t<T>>>)
			{
				return new FObjectProperty(Params, &ClassOf<std::remove_cv_t<std::remove_pointer_t<T>>>);
			}
			else if constexpr (THasStaticStruct<T>::value || THasBaseStructure<T>::value)
			{
				return new FStructProperty(Params, static_cast<int32>(sizeof(T)), &StructOf<T>);
			}
			else if constexpr (std::is_base_of_v<FMulticastScriptDelegate, T>)
			{
				return new FMulticastDelegateProperty(Params);
			}
			else if constexpr (std::is_base_of_v<FScriptDelegate, T>)
			{
				return new FDelegateProperty(Params);
			}
			else
			{
				static_assert(sizeof(T) == 0, "This member type cannot be a reflected property");
				return nullptr;
			}
		}
	};

	template <typename T>
	struct TPropertyFactory<TObjectPtr<T>>
	{
		static FProperty* Make(const FPropertyParams& Params)
		{
			if constexpr (std::is_base_of_v<UClass, T>)
			{
				return new FClassProperty(Params, &ClassOf<UObject>);
			}
			else
			{
				return new FObjectProperty(Params, &ClassOf<T>);
			}
		}
	};

	template <typename T>
	struct TPropertyFactory<TWeakObjectPtr<T>>
	{
		static FProperty* Make(const FPropertyParams& Params) { return new FWeakObjectProperty(Params, &ClassOf<T>); }
	};

	template <typename T>
	struct TPropertyFactory<TSoftObjectPtr<T>>
	{
		static FProperty* Make(const FPropertyParams& Params) { return new FSoftObjectProperty(Params, &ClassOf<T>); }
	};

	template <typename T>
	struct TPropertyFactory<TSoftClassPtr<T>>
	{
		static FProperty* Make(const FPropertyParams& Params) { return new FSoftClassProperty(Params, &ClassOf<T>); }
	};

	template <typename T>
	struct TPropertyFactory<TSubclassOf<T>>
	{
		static FProperty* Make(const FPropertyParams& Params) { return new FClassProperty(Params, &ClassOf<T>); }
	};

	template <typename I>
	struct TPropertyFactory<TScriptInterface<I>>
	{
		static FProperty* Make(const FPropertyParams& Params)
		{
			using V = TScriptInterface<I>;
			static const FInterfaceProperty::FOps Ops = {
				[](void* D) { new (D) V(); },
				[](void* D) { static_cast<V*>(D)->~V(); },
				[](void* D, const void* S) { *static_cast<V*>(D) = *static_cast<const V*>(S); },
				[](const void* A) -> UObject* { return static_cast<const V*>(A)->GetObject(); },
				[](void* A, UObject* O) { *static_cast<V*>(A) = V(O); },
			};
			return new FInterfaceProperty(Params, static_cast<int32>(sizeof(V)), &TInterfaceClassOf<I>::Get, &Ops);
		}
	};

	template <typename E, typename A>
	struct TPropertyFactory<TArray<E, A>>
	{
		static FProperty* Make(const FPropertyParams& Params)
		{
			using V = TArray<E, A>;
			static const FArrayProperty::FOps Ops = {
				[](void* D) { new (D) V(); },
				[](void* D) { static_cast<V*>(D)->~V(); },
				[](void* D, const void* S) { *static_cast<V*>(D) = *static_cast<const V*>(S); },
				[](const void* D) -> int32 { return static_cast<const V*>(D)->Num(); },
				[](void* D, int32 N) { static_cast<V*>(D)->SetNum(N); },
				[](void* D) -> void* { return static_cast<V*>(D)->GetData(); },
				[](void* D, int32 I, int32 N) { static_cast<V*>(D)->RemoveAt(I, N); },
				[](void* D, int32 I) { static_cast<V*>(D)->Insert(E(), I); },
			};
			return new FArrayProperty(Params, static_cast<int32>(sizeof(V)), MakePropertyOfType<E>(InnerParams(Params)), &Ops);
		}
	};

	template <typename K, typename V, typename A, typename F>
	struct TPropertyFactory<TMap<K, V, A, F>>
	{
		static FProperty* Make(const FPropertyParams& Params)
		{
			using M = TMap<K, V, A, F>;
			static const FMapProperty::FOps Ops = {
				[](void* D) { new (D) M(); },
				[](void* D) { static_cast<M*>(D)->~M(); },
				[](void* D, const void* S) { *static_cast<M*>(D) = *static_cast<const M*>(S); },
				[](const void* D) -> int32 { return static_cast<const M*>(D)->Num(); },
				[](void* D) { static_cast<M*>(D)->Empty(); },
				[](void* D, TFunctionRef<void(void*, void*)> Visit)
				{
					for (auto& Pair : *static_cast<M*>(D))
					{
						Visit(const_cast<K*>(&Pair.Key), &Pair.Value);
					}
				},
				[](void* D, const void* Key) -> void* { return &static_cast<M*>(D)->FindOrAdd(*static_cast<const K*>(Key)); },
				[](void* D, const void* Key) -> void* { return static_cast<M*>(D)->Find(*static_cast<const K*>(Key)); },
				[](void* D, const void* Key) -> bool { return static_cast<M*>(D)->Remove(*static_cast<const K*>(Key)) > 0; },
				[](void* D) { new (D) K(); },
				[](void* D) { static_cast<K*>(D)->~K(); },
			};
			return new FMapProperty(Params, static_cast<int32>(sizeof(M)), MakePropertyOfType<K>(InnerParams(Params)),
				MakePropertyOfType<V>(InnerParams(Params)), &Ops);
		}
	};

	template <typename E, typename F, typename A>
	struct TPropertyFactory<TSet<E, F, A>>
	{
		static FProperty* Make(const FPropertyParams& Params)
		{
			using S = TSet<E, F, A>;
			static const FSetProperty::FOps Ops = {
				[](void* D) { new (D) S(); },
				[](void* D) { static_cast<S*>(D)->~S(); },
				[](void* D, const void* Src) { *static_cast<S*>(D) = *static_cast<const S*>(Src); },
				[](const void* D) -> int32 { return static_cast<const S*>(D)->Num(); },
				[](void* D) { static_cast<S*>(D)->Empty(); },
				[](void* D, TFunctionRef<void(void*)> Visit)
				{
					for (const E& Element : *static_cast<S*>(D))
					{
						Visit(const_cast<E*>(&Element));
					}
				},
				[](void* D, const void* Element) { static_cast<S*>(D)->Add(*static_cast<const E*>(Element)); },
				[](const void* D, const void* Element) -> bool { return static_cast<const S*>(D)->Contains(*static_cast<const E*>(Element)); },
			};
			return new FSetProperty(Params, static_cast<int32>(sizeof(S)), MakePropertyOfType<E>(InnerParams(Params)), &Ops);
		}
	};

	COREUOBJECT_API UClass* FindClassByCppName(const TCHAR* CppName);

	// Object references by wrapper kind; the referenced class may be incomplete.
	template <typename T>
	struct TObjectRefFactory;
	template <typename C>
	struct TObjectRefFactory<C*>
	{
		static FProperty* Make(const FPropertyParams& P, FClassGetter G) { return new FObjectProperty(P, G); }
	};
	template <typename C>
	struct TObjectRefFactory<TObjectPtr<C>>
	{
		static FProperty* Make(const FPropertyParams& P, FClassGetter G) { return new FObjectProperty(P, G); }
	};
	template <typename C>
	struct TObjectRefFactory<TWeakObjectPtr<C>>
	{
		static FProperty* Make(const FPropertyParams& P, FClassGetter G) { return new FWeakObjectProperty(P, G); }
	};
	template <typename C>
	struct TObjectRefFactory<TSubclassOf<C>>
	{
		static FProperty* Make(const FPropertyParams& P, FClassGetter G) { return new FClassProperty(P, G); }
	};
	template <typename C>
	struct TObjectRefFactory<TSoftObjectPtr<C>>
	{
		static FProperty* Make(const FPropertyParams& P, FClassGetter G) { return new FSoftObjectProperty(P, G); }
	};
	template <typename C>
	struct TObjectRefFactory<TSoftClassPtr<C>>
	{
		static FProperty* Make(const FPropertyParams& P, FClassGetter G) { return new FSoftClassProperty(P, G); }
	};

	template <typename E, SIZE_T N>
	struct TPropertyFactory<E[N]>
	{
		static FProperty* Make(const FPropertyParams& Params)
		{
			FPropertyParams P = Params;
			P.ArrayDim = static_cast<int32>(N) * Params.ArrayDim;
			return MakePropertyOfType<E>(P);
		}
	};
}

namespace UE::CoreUObject
{
	template <typename T>
	FProperty* MakeProperty(const TCHAR* Name, int32 Offset, EPropertyFlags Flags, FMetaInit Meta, const TCHAR* RepNotifyFunc)
	{
		FPropertyParams Params;
		Params.Name = Name;
		Params.Offset = Offset;
		Params.Flags = Flags;
		Params.Meta = Meta;
		Params.RepNotifyFunc = RepNotifyFunc;
		return Private::MakePropertyOfType<T>(Params);
	}

	// An object reference property whose referenced class is found by its C++ name on first use.
	template <typename T>
	FProperty* MakeObjectRefProperty(const TCHAR* Name, int32 Offset, EPropertyFlags Flags, FMetaInit Meta, const TCHAR* RepNotifyFunc, Private::FClassGetter ClassGetter)
	{
		FPropertyParams Params;
		Params.Name = Name;
		Params.Offset = Offset;
		Params.Flags = Flags;
		Params.Meta = Meta;
		Params.RepNotifyFunc = RepNotifyFunc;
		return Private::TObjectRefFactory<T>::Make(Params, ClassGetter);
	}

	COREUOBJECT_API FProperty* MakeBitfieldBoolProperty(const TCHAR* Name, bool (*Get)(const void*), void (*Set)(void*, bool), EPropertyFlags Flags, FMetaInit Meta, const TCHAR* RepNotifyFunc);

	// Runs a function as its callspace says: remotely through the object's CallRemoteFunction
	// (networked objects), and/or locally through its native code.
	COREUOBJECT_API void CallRemoteFunction(UObject* Obj, UFunction* Function, void* Parms);
}
