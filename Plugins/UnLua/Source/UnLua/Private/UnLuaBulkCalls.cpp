#include "UnLuaBulkCalls.h"

#include "UnLua.h"
#include "UnLuaBudget.h"
#include "lua.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>

// The measures read the arguments as the functions themselves will, without changing them and
// without raising errors of their own: an argument that is not what the function takes is measured
// as no work, and the function then raises its own error. Everything here runs inside a Lua C
// function, where errors unwind with longjmp: the frames hold plain data only.
namespace
{
	using UnLuaBudget::MaxStringResult;

	// Work is counted in instructions (measured on the calls of the table below against a plain
	// loop). A byte copied costs about a sixteenth of one, a byte looked at one by one (case
	// mapping, decoding, number scanning) about a half; an element pushed one, an element of a
	// concatenation or of a shift three or four; a comparison of a sort three, or ten when an order
	// function is called for it; a byte of a pack format four, of a text to compile eight and of
	// a date format sixteen (each conversion is a call of the C library).
	constexpr int64 BytesCopiedPerUnit = 16;
	constexpr int64 BytesScannedPerUnit = 2;
	constexpr int64 UnitsPerComparison = 3;
	constexpr int64 UnitsPerOrderedComparison = 10;
	constexpr int64 UnitsPerConcatenatedElement = 4;
	constexpr int64 UnitsPerShiftedElement = 3;
	constexpr int64 UnitsPerFormatByte = 4;
	constexpr int64 UnitsPerCompiledByte = 8;
	constexpr int64 UnitsPerDateFormatByte = 16;
	// No more elements than this can be read without running Lua (each takes 16 bytes of the
	// state's memory): a range that reads more gets no further than that, or than an error.
	constexpr int64 MaxElements = int64(FLuaEnv::MemoryLimit / 16);
	// A call that writes every slot of a range (move, insert, remove) runs the whole range, held or
	// not, and pays for all of it; a count saturates here, past any budget, so that its units and
	// the call's own still add up without overflowing.
	constexpr int64 MaxWritten = INT64_MAX / 16;

	int64 StringLength(lua_State* L, int Arg)
	{
		return lua_type(L, Arg) == LUA_TSTRING ? int64(lua_rawlen(L, Arg)) : 0;
	}

	// The integer argument Arg, Default when it is absent; false when it is neither.
	bool IntegerArg(lua_State* L, int Arg, lua_Integer Default, lua_Integer& Out)
	{
		if (lua_isnoneornil(L, Arg))
		{
			Out = Default;
			return true;
		}
		int bIsNumber = 0;
		Out = lua_tointegerx(L, Arg, &bIsNumber);
		return bIsNumber != 0;
	}

	// Last - First + 1 when positive, at most Limit.
	int64 Span(lua_Integer First, lua_Integer Last, int64 Limit)
	{
		if (Last < First)
		{
			return 0;
		}
		const lua_Unsigned Count = lua_Unsigned(Last) - lua_Unsigned(First);
		return Count >= lua_Unsigned(Limit) ? Limit : int64(Count) + 1;
	}

	// The length of the table argument Arg as the table functions take it (its length metamethod
	// asked once more when it has one); -1 when it is not a table or the length is no integer.
	int64 TableLength(lua_State* L, int Arg)
	{
		if (lua_type(L, Arg) != LUA_TTABLE)
		{
			return -1;
		}
		if (luaL_getmetafield(L, Arg, "__len") == LUA_TNIL)
		{
			return int64(lua_rawlen(L, Arg));
		}
		lua_pop(L, 1);
		lua_len(L, Arg);
		int bIsInteger = 0;
		const lua_Integer Length = lua_tointegerx(L, -1, &bIsInteger);
		lua_pop(L, 1);
		return bIsInteger ? int64(Length) : -1;
	}

	int RefuseTooLarge(lua_State* L)
	{
		return luaL_error(L, "resulting string too large");
	}

	// ---- the measures ---------------------------------------------------------------------------

	// upper, lower, reverse: every byte is looked at and the result is as long as the text.
	int64 SameLengthResult(lua_State* L)
	{
		const int64 Length = StringLength(L, 1);
		if (size_t(Length) > MaxStringResult())
		{
			RefuseTooLarge(L);
		}
		return Length / BytesScannedPerUnit;
	}

	// The first argument's bytes, Units each: tonumber (scanned), load (compiled), os.date and
	// string.packsize and string.unpack (their formats).
	template <int64 Units, int64 PerBytes = 1>
	int64 FirstTextBytes(lua_State* L)
	{
		return StringLength(L, 1) * Units / PerBytes;
	}

	// The arguments walked once more, Units each: math.max and math.min compare them, string.char
	// and utf8.char turn them into characters.
	template <int64 Units>
	int64 ArgumentWork(lua_State* L)
	{
		return int64(lua_gettop(L)) * Units;
	}

	// format, print: every text argument is looked at and copied.
	int64 ScanOfTexts(lua_State* L)
	{
		int64 Bytes = 0;
		for (int Arg = 1, Top = lua_gettop(L); Arg <= Top; ++Arg)
		{
			Bytes += StringLength(L, Arg);
		}
		return Bytes / BytesScannedPerUnit;
	}

	// string.rep(s, n [, sep]): n copies and the result's bytes. An empty piece repeated any
	// number of times is empty: one copy gives the same without the loop.
	int64 Repeat(lua_State* L)
	{
		lua_Integer Count = 0;
		if (lua_type(L, 1) != LUA_TSTRING || !IntegerArg(L, 2, 0, Count) || Count <= 0)
		{
			return 0;
		}
		const lua_Unsigned Piece = lua_rawlen(L, 1);
		const lua_Unsigned Separator = lua_isnoneornil(L, 3) ? 0 : lua_Unsigned(StringLength(L, 3));
		if (Piece + Separator == 0)
		{
			lua_pushinteger(L, 1);
			lua_replace(L, 2);
			return 0;
		}
		// n copies and n - 1 separators fit when n (piece + separator) <= cap + separator.
		const lua_Unsigned Copies = lua_Unsigned(Count);
		const lua_Unsigned Cap = MaxStringResult();
		if (Piece > Cap || Separator > Cap || Copies > (Cap + Separator) / (Piece + Separator))
		{
			RefuseTooLarge(L);
		}
		const lua_Unsigned Bytes = Copies * Piece + (Copies - 1) * Separator;
		return int64(Copies + Bytes / BytesCopiedPerUnit);
	}

	// string.byte(s [, i [, j]]) and utf8.codepoint: one result per byte of the range (j defaults
	// to i), positions counted from the end when negative.
	int64 ByteRange(lua_State* L)
	{
		lua_Integer First = 1;
		if (lua_type(L, 1) != LUA_TSTRING || !IntegerArg(L, 2, 1, First))
		{
			return 0;
		}
		const lua_Integer Length = lua_Integer(lua_rawlen(L, 1));
		lua_Integer Last = First;
		if (!IntegerArg(L, 3, First, Last))
		{
			return 0;
		}
		const auto Clamp = [Length](lua_Integer Position) {
			if (Position < 0)
			{
				Position = Position < -Length ? 0 : Length + Position + 1;
			}
			return std::min(Position, Length);
		};
		return Span(std::max<lua_Integer>(Clamp(First), 1), Clamp(Last), Length);
	}

	// utf8.len(s [, i [, j]]): every byte from i to j (the end by default) is decoded.
	int64 DecodedBytes(lua_State* L)
	{
		return StringLength(L, 1) / BytesScannedPerUnit;
	}

	// utf8.offset(s, n [, i]): at most |n| characters are stepped over, no more than the text has.
	int64 CharacterSteps(lua_State* L)
	{
		lua_Integer Steps = 0;
		if (lua_type(L, 1) != LUA_TSTRING || !IntegerArg(L, 2, 0, Steps))
		{
			return 0;
		}
		const lua_Unsigned Magnitude = Steps < 0 ? lua_Unsigned(0) - lua_Unsigned(Steps) : lua_Unsigned(Steps);
		return int64(std::min<lua_Unsigned>(Magnitude, lua_rawlen(L, 1)));
	}

	// string.pack(fmt, ...): the result holds every option's bytes (at most 16 of each, plus
	// alignment), the size of each "c" option and the texts it packs. A "c" size past the cap
	// makes a result past the cap.
	int64 PackedBytes(lua_State* L)
	{
		size_t FormatLength = 0;
		const char* Format = lua_type(L, 1) == LUA_TSTRING ? lua_tolstring(L, 1, &FormatLength) : nullptr;
		if (!Format)
		{
			return 0;
		}
		lua_Unsigned Fixed = 0;
		const lua_Unsigned Cap = MaxStringResult();
		for (size_t At = 0; At < FormatLength; ++At)
		{
			if (Format[At] != 'c')
			{
				continue;
			}
			lua_Unsigned Size = 0;
			while (At + 1 < FormatLength && Format[At + 1] >= '0' && Format[At + 1] <= '9' && Size <= Cap)
			{
				Size = Size * 10 + lua_Unsigned(Format[++At] - '0');
			}
			Fixed += Size;
			if (Fixed > Cap)
			{
				RefuseTooLarge(L);
			}
		}
		int64 Texts = 0;
		for (int Arg = 2, Top = lua_gettop(L); Arg <= Top; ++Arg)
		{
			Texts += StringLength(L, Arg);
		}
		return int64(FormatLength) * UnitsPerFormatByte + (int64(Fixed) + Texts) / BytesCopiedPerUnit;
	}

	// table.concat(t [, sep [, i [, j]]]) and table.unpack(t [, i [, j]]): every element of the
	// range (j defaults to the length), Units each. FirstArg is where i is.
	template <int FirstArg, int64 Units>
	int64 TableRange(lua_State* L)
	{
		lua_Integer First = 1;
		if (lua_type(L, 1) != LUA_TTABLE || !IntegerArg(L, FirstArg, 1, First))
		{
			return 0;
		}
		lua_Integer Last = 0;
		if (lua_isnoneornil(L, FirstArg + 1))
		{
			const int64 Length = TableLength(L, 1);
			if (Length < 0)
			{
				return 0;
			}
			Last = lua_Integer(Length);
		}
		else if (!IntegerArg(L, FirstArg + 1, 0, Last))
		{
			return 0;
		}
		return Span(First, Last, MaxElements) * Units;
	}

	// Whether argument Arg is a table, or has the metamethods that stand for one: __index to be
	// read (bRead), __newindex to be written.
	bool TableLike(lua_State* L, int Arg, bool bRead)
	{
		if (lua_type(L, Arg) == LUA_TTABLE)
		{
			return true;
		}
		if (!lua_getmetatable(L, Arg))
		{
			return false;
		}
		const bool bReadable = !bRead || luaL_getmetafield(L, Arg, "__index") != LUA_TNIL;
		if (bRead && bReadable)
		{
			lua_pop(L, 1);
		}
		const bool bWritable = bReadable && luaL_getmetafield(L, Arg, "__newindex") != LUA_TNIL;
		lua_pop(L, bWritable ? 2 : 1);
		return bWritable;
	}

	// table.move(a1, f, e, t [, a2]): every element from f to e, once the call's own checks pass
	// (a1 readable, the destination writable, the count and the destination within the integers).
	int64 MovedElements(lua_State* L)
	{
		lua_Integer First = 0;
		lua_Integer Last = 0;
		lua_Integer To = 0;
		if (lua_isnoneornil(L, 2) || lua_isnoneornil(L, 3) || lua_isnoneornil(L, 4) || !IntegerArg(L, 2, 0, First) ||
			!IntegerArg(L, 3, 0, Last) || !IntegerArg(L, 4, 0, To) || Last < First)
		{
			return 0;
		}
		const int Destination = lua_isnoneornil(L, 5) ? 1 : 5;
		if (!TableLike(L, 1, true) || !TableLike(L, Destination, false))
		{
			return 0;
		}
		if (First <= 0 && Last >= LUA_MAXINTEGER + First)
		{
			return 0;
		}
		const lua_Integer Count = Last - First + 1;
		if (To > LUA_MAXINTEGER - Count + 1)
		{
			return 0;
		}
		return std::min<int64>(Count, MaxWritten);
	}

	// table.insert(t, pos, v) and table.remove(t [, pos]): the elements past pos move by one, each
	// read and written; Shifts is their count as the call's own loop runs (lengths wrap as Lua's
	// integers do).
	int64 ShiftedElements(lua_Unsigned Shifts)
	{
		return int64(std::min<lua_Unsigned>(Shifts, lua_Unsigned(MaxWritten))) * UnitsPerShiftedElement;
	}

	int64 InsertShift(lua_State* L)
	{
		lua_Integer Position = 0;
		const int64 Length = lua_gettop(L) == 3 ? TableLength(L, 1) : -1;
		if (Length < 0 || !IntegerArg(L, 2, 0, Position))
		{
			return 0;
		}
		// The first empty slot; a position outside 1 .. End is refused by the call.
		const lua_Integer End = lua_Integer(lua_Unsigned(Length) + 1u);
		if (lua_Unsigned(Position) - 1u >= lua_Unsigned(End) || End <= Position)
		{
			return 0;
		}
		return ShiftedElements(lua_Unsigned(End) - lua_Unsigned(Position));
	}

	int64 RemoveShift(lua_State* L)
	{
		const int64 Length = TableLength(L, 1);
		lua_Integer Position = 0;
		if (Length < 0 || !IntegerArg(L, 2, lua_Integer(Length), Position))
		{
			return 0;
		}
		// A position outside 1 .. Length + 1 is refused by the call.
		if ((Position != Length && lua_Unsigned(Position) - 1u > lua_Unsigned(Length)) || Position >= Length)
		{
			return 0;
		}
		return ShiftedElements(lua_Unsigned(Length) - lua_Unsigned(Position));
	}

	// table.sort(t [, comp]): n log2 n comparisons (an order function's own instructions are
	// counted as they run).
	int64 SortComparisons(lua_State* L)
	{
		const int64 Length = std::min(TableLength(L, 1), MaxElements);
		if (Length < 2)
		{
			return 0;
		}
		int64 Depth = 1;
		while ((int64(1) << Depth) < Length)
		{
			++Depth;
		}
		return Length * Depth * (lua_isnoneornil(L, 2) ? UnitsPerComparison : UnitsPerOrderedComparison);
	}

	// ---- the table ------------------------------------------------------------------------------

	struct FBulkCall
	{
		// The library table, or null for a base function.
		const char* Library;
		const char* Name;
		// The call's work before it runs, besides one unit for the call and one per argument
		// (select, math.max and the like walk their arguments). May refuse the call by raising
		// an error, and may change arguments where that leaves the result as it is.
		int64 (*Measure)(lua_State* L);
		// Its string results are refused past MaxStringResult() (when their size is not known
		// before the call).
		bool bCapResults;
	};

	const FBulkCall BulkCalls[] = {
		{nullptr, "assert", nullptr, false},
		{nullptr, "load", &FirstTextBytes<UnitsPerCompiledByte>, false},
		{nullptr, "print", &ScanOfTexts, false},
		{nullptr, "select", nullptr, false},
		{nullptr, "tonumber", &FirstTextBytes<1, BytesScannedPerUnit>, false},
		{LUA_STRLIBNAME, "byte", &ByteRange, false},
		{LUA_STRLIBNAME, "char", &ArgumentWork<1>, false},
		{LUA_STRLIBNAME, "format", &ScanOfTexts, true},
		{LUA_STRLIBNAME, "lower", &SameLengthResult, false},
		{LUA_STRLIBNAME, "pack", &PackedBytes, true},
		{LUA_STRLIBNAME, "packsize", &FirstTextBytes<UnitsPerFormatByte>, false},
		{LUA_STRLIBNAME, "rep", &Repeat, false},
		{LUA_STRLIBNAME, "reverse", &SameLengthResult, false},
		{LUA_STRLIBNAME, "unpack", &FirstTextBytes<UnitsPerFormatByte>, false},
		{LUA_STRLIBNAME, "upper", &SameLengthResult, false},
		{LUA_TABLIBNAME, "concat", &TableRange<3, UnitsPerConcatenatedElement>, true},
		{LUA_TABLIBNAME, "insert", &InsertShift, false},
		{LUA_TABLIBNAME, "move", &MovedElements, false},
		{LUA_TABLIBNAME, "pack", nullptr, false},
		{LUA_TABLIBNAME, "remove", &RemoveShift, false},
		{LUA_TABLIBNAME, "sort", &SortComparisons, false},
		{LUA_TABLIBNAME, "unpack", &TableRange<2, 1>, false},
		{LUA_UTF8LIBNAME, "char", &ArgumentWork<32>, false},
		{LUA_UTF8LIBNAME, "codepoint", &ByteRange, false},
		{LUA_UTF8LIBNAME, "len", &DecodedBytes, false},
		{LUA_UTF8LIBNAME, "offset", &CharacterSteps, false},
		{LUA_MATHLIBNAME, "max", &ArgumentWork<2>, false},
		{LUA_MATHLIBNAME, "min", &ArgumentWork<2>, false},
		{LUA_OSLIBNAME, "date", &FirstTextBytes<UnitsPerDateFormatByte>, true},
	};

	// Charges the call's work before it runs; false once the run is stopped.
	bool ChargeCall(lua_State* L, const FBulkCall& Call)
	{
		return UnLuaBudget::Charge(1 + lua_gettop(L) + (Call.Measure ? Call.Measure(L) : 0));
	}

	// After the call: its Results on top of the stack, refused when the run stopped meanwhile or
	// when a string past the cap came out of it.
	int FinishCall(lua_State* L, const FBulkCall& Call, int Results)
	{
		// A call that took longer than it was charged for is seen at once.
		if (!UnLuaBudget::Charge(0))
		{
			return UnLuaBudget::RaiseStop(L);
		}
		if (Call.bCapResults)
		{
			const size_t Cap = MaxStringResult();
			for (int Index = lua_gettop(L) - Results + 1, Top = lua_gettop(L); Index <= Top; ++Index)
			{
				if (lua_type(L, Index) == LUA_TSTRING && lua_rawlen(L, Index) > Cap)
				{
					return RefuseTooLarge(L);
				}
			}
		}
		return Results;
	}

	const FBulkCall& RowOf(lua_State* L)
	{
		return *static_cast<const FBulkCall*>(lua_touserdata(L, lua_upvalueindex(1)));
	}

	// Upvalue 1: the call's row; upvalue 2: Lua's function, which runs in this frame (a C call,
	// not lua_call), so that its errors name the function and the script's line as Lua's do.
	int BulkCall(lua_State* L)
	{
		const FBulkCall& Call = RowOf(L);
		const lua_CFunction Original = lua_tocfunction(L, lua_upvalueindex(2));
		if (!ChargeCall(L, Call))
		{
			return UnLuaBudget::RaiseStop(L);
		}
		return FinishCall(L, Call, Original(L));
	}

	// A host's function in place of a library one, charged as that one: upvalue 1 the library
	// function's row, upvalue 2 the host's function (any function, called as Lua calls it).
	int HostCall(lua_State* L)
	{
		const FBulkCall& Call = RowOf(L);
		if (!ChargeCall(L, Call))
		{
			return UnLuaBudget::RaiseStop(L);
		}
		lua_pushvalue(L, lua_upvalueindex(2));
		lua_insert(L, 1);
		lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
		return FinishCall(L, Call, lua_gettop(L));
	}
}

void UnLuaBulkCalls::Install(lua_State* L)
{
	for (const FBulkCall& Call : BulkCalls)
	{
		if (Call.Library)
		{
			lua_getglobal(L, Call.Library);
		}
		else
		{
			lua_pushglobaltable(L);
		}
		lua_getfield(L, -1, Call.Name);
		// Only Lua's own functions can run in the wrapper's frame: they keep no upvalues.
		check(lua_tocfunction(L, -1) != nullptr && lua_getupvalue(L, -1, 1) == nullptr);
		lua_pushlightuserdata(L, const_cast<FBulkCall*>(&Call));
		lua_insert(L, -2);
		lua_pushcclosure(L, &BulkCall, 2);
		lua_setfield(L, -2, Call.Name);
		lua_pop(L, 1);
	}
}

void UnLua::SetPrint(lua_State* L)
{
	const FBulkCall* Print = std::find_if(std::begin(BulkCalls), std::end(BulkCalls), [](const FBulkCall& Call) {
		return Call.Library == nullptr && std::string_view(Call.Name) == "print";
	});
	check(Print != std::end(BulkCalls));
	lua_pushlightuserdata(L, const_cast<FBulkCall*>(Print));
	lua_insert(L, -2);
	lua_pushcclosure(L, &HostCall, 2);
	lua_setglobal(L, "print");
}
