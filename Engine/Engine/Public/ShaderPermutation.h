// Permutation dimensions of a shader type: each dimension is a define with a few values; a
// permutation vector picks one value per dimension and numbers the combination (mixed radix, the
// first dimension varying fastest).
//
//   class FMultiView : SHADER_PERMUTATION_BOOL("MULTI_VIEW");
//   using FPermutationDomain = TShaderPermutationDomain<FMultiView>;
#pragma once

#include "CoreMinimal.h"
#include "ShaderCore.h"

struct FShaderPermutationBool
{
	using Type = bool;
	static constexpr int32 PermutationCount = 2;
	static int32 ToDimensionValueId(bool E) { return E ? 1 : 0; }
	static bool FromDimensionValueId(int32 Id) { return Id != 0; }
	static int32 ToDefineValue(bool E) { return E ? 1 : 0; }
};

template <int32 TDimensionSize, int32 TFirstValue = 0>
struct TShaderPermutationInt
{
	using Type = int32;
	static constexpr int32 PermutationCount = TDimensionSize;
	static int32 ToDimensionValueId(int32 E) { return FMath::Clamp(E - TFirstValue, 0, TDimensionSize - 1); }
	static int32 FromDimensionValueId(int32 Id) { return Id + TFirstValue; }
	static int32 ToDefineValue(int32 E) { return E; }
};

#define SHADER_PERMUTATION_BOOL(InDefineName) \
public \
	FShaderPermutationBool \
	{ \
	public: \
		static constexpr const TCHAR* DefineName = TEXT(InDefineName); \
	}

#define SHADER_PERMUTATION_INT(InDefineName, Count) \
public \
	TShaderPermutationInt<Count> \
	{ \
	public: \
		static constexpr const TCHAR* DefineName = TEXT(InDefineName); \
	}

#define SHADER_PERMUTATION_RANGE_INT(InDefineName, Start, Count) \
public \
	TShaderPermutationInt<Count, Start> \
	{ \
	public: \
		static constexpr const TCHAR* DefineName = TEXT(InDefineName); \
	}

template <typename... Ts>
class TShaderPermutationDomain;

template <>
class TShaderPermutationDomain<>
{
public:
	static constexpr int32 PermutationCount = 1;
	TShaderPermutationDomain() = default;
	explicit TShaderPermutationDomain(int32 PermutationId) { (void)PermutationId; }
	int32 ToDimensionValueId() const { return 0; }
	void ModifyCompilationEnvironment(FShaderCompilerEnvironment& OutEnvironment) const { (void)OutEnvironment; }
	template <typename DimensionToGet>
	typename DimensionToGet::Type Get() const = delete;
	static TShaderPermutationDomain FromDimensionValueId(int32 PermutationId) { return TShaderPermutationDomain(PermutationId); }
	bool operator==(const TShaderPermutationDomain&) const { return true; }
};

template <typename TDimension, typename... Ts>
class TShaderPermutationDomain<TDimension, Ts...>
{
	using FTail = TShaderPermutationDomain<Ts...>;

public:
	static constexpr int32 PermutationCount = TDimension::PermutationCount * FTail::PermutationCount;

	TShaderPermutationDomain() : Value(TDimension::FromDimensionValueId(0)) {}
	explicit TShaderPermutationDomain(int32 PermutationId)
		: Value(TDimension::FromDimensionValueId(PermutationId % TDimension::PermutationCount)), Tail(PermutationId / TDimension::PermutationCount)
	{
	}
	static TShaderPermutationDomain FromDimensionValueId(int32 PermutationId) { return TShaderPermutationDomain(PermutationId); }

	template <typename DimensionToSet>
	void Set(typename DimensionToSet::Type InValue)
	{
		if constexpr (std::is_same_v<DimensionToSet, TDimension>)
		{
			Value = InValue;
		}
		else
		{
			Tail.template Set<DimensionToSet>(InValue);
		}
	}

	template <typename DimensionToGet>
	typename DimensionToGet::Type Get() const
	{
		if constexpr (std::is_same_v<DimensionToGet, TDimension>)
		{
			return Value;
		}
		else
		{
			return Tail.template Get<DimensionToGet>();
		}
	}

	int32 ToDimensionValueId() const { return TDimension::ToDimensionValueId(Value) + TDimension::PermutationCount * Tail.ToDimensionValueId(); }

	void ModifyCompilationEnvironment(FShaderCompilerEnvironment& OutEnvironment) const
	{
		OutEnvironment.SetDefine(TDimension::DefineName, TDimension::ToDefineValue(Value));
		Tail.ModifyCompilationEnvironment(OutEnvironment);
	}

	bool operator==(const TShaderPermutationDomain& Other) const { return ToDimensionValueId() == Other.ToDimensionValueId(); }

private:
	typename TDimension::Type Value;
	FTail Tail;
};

using FShaderPermutationNone = TShaderPermutationDomain<>;
