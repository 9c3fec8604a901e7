#include "UnLua.h"

#include "UnLuaBudget.h"
#include "UnLuaBulkCalls.h"
#include "UnLuaPatterns.h"
#include "HAL/PlatformTime.h"
#include "Misc/LimitSetting.h"
#include "lua.hpp"

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogUnLua, Log, All);

namespace
{
	// The process's environment; made and closed on the game thread by the module.
	std::unique_ptr<FLuaEnv>& ProcessEnv()
	{
		static std::unique_ptr<FLuaEnv> Env;
		return Env;
	}

	// The exported types, by name, in the order they were exported (filled while libraries load).
	struct FExportedType
	{
		const char* Name;
		void (*Register)(lua_State*);
	};
	std::vector<FExportedType>& ExportedTypes()
	{
		static std::vector<FExportedType> Types;
		return Types;
	}

	// The budget of the running outermost call, per thread. The count hook charges the
	// instructions of its count; once the run is stopped it stops at every instruction, so that
	// the stop reaches the outermost call whatever the script catches on the way. Coroutines inherit
	// the hook, so one resumed after its run ended finds no budget running and goes on.
	// What each outermost run may do, from the settings unless SetInstructionBudget or SetTimeLimit
	// chose otherwise for the process (0, and below 0: the setting). A run reads them as it starts.
	const TLimitSetting<int64> InstructionBudgetSetting(TEXT("VornicScripts"), TEXT("InstructionBudget"), UnLua::InstructionBudget, 1000);
	const TLimitSetting<double> TimeLimitSetting(TEXT("VornicScripts"), TEXT("TimeLimitSeconds"), UnLua::DefaultTimeLimitSeconds, 0.001, 86400.0);
	const TLimitSetting<int64> MaxStringResultSetting(TEXT("VornicScripts"), TEXT("MaxStringResultBytes"), int64(32) * 1024 * 1024, 1024);
	// A state's memory, read as the state is made.
	const TLimitSetting<int64> MemoryLimitSetting(TEXT("VornicScripts"), TEXT("MaxStateMemoryBytes"), int64(FLuaEnv::MemoryLimit), 16 * 1024 * 1024);
	std::atomic<int64> GBudget{0};
	std::atomic<double> GTimeLimit{-1.0};
	thread_local size_t GRunStringCap = 0;
	thread_local int64 GInstructionsLeft = 0;
	thread_local int64 GWork = 0;
	thread_local int64 GLastWork = 0;
	thread_local bool GBudgetRunning = false;
	// Why the running call was stopped; None while it may go on.
	enum class EStop : uint8
	{
		None,
		Budget,
		Time,
	};
	thread_local EStop GStop = EStop::None;
	// The run ends at this reading of the monotonic clock.
	thread_local double GDeadline = 0.0;
	// The state the outermost call runs in (alive for the whole call), and the bytes its scripts
	// have made since the last charge for them.
	thread_local lua_State* GRunState = nullptr;
	thread_local int64 GMadeBytes = 0;
	constexpr int HookStep = 1000;
	// The count of coroutines, charged when each is made: the instructions a coroutine runs after
	// its last hook are never counted when it ends, so each pays for them in advance.
	constexpr int ThreadStep = 1000;
	// Memory a script makes (strings, tables, buffers) is charged one unit per this many bytes, in
	// steps of MadeChargeStep bytes.
	constexpr int64 MadeBytesPerUnit = 16;
	constexpr int64 MadeChargeStep = 64 * 1024;
	constexpr const char* BudgetMessage = "script stopped: it ran longer than its instruction budget";
	constexpr const char* TimeMessage = "script stopped: it ran longer than its time limit";

	void BudgetHook(lua_State* L, lua_Debug* Ar);

	// Stops the running call: from the next instruction of its state on, every instruction raises
	// the stop (lua_sethook may be called while Lua is inside any of its functions).
	void Stop(EStop Reason)
	{
		GStop = Reason;
		if (GRunState)
		{
			lua_sethook(GRunState, &BudgetHook, LUA_MASKCOUNT, 1);
		}
	}

	// Charges Work to the running call, and stops it when its budget is spent or its time is up.
	// Work the budget cannot pay for is not counted as done: the caller does not do it.
	bool Spend(int64 Work)
	{
		if (!GBudgetRunning)
		{
			return true;
		}
		if (GStop != EStop::None)
		{
			return false;
		}
		if (Work >= GInstructionsLeft)
		{
			Stop(EStop::Budget);
			return false;
		}
		GWork += Work;
		GInstructionsLeft -= Work;
		if (FPlatformTime::Seconds() > GDeadline)
		{
			Stop(EStop::Time);
			return false;
		}
		return true;
	}

	const char* StopText()
	{
		return GStop == EStop::Time ? TimeMessage : BudgetMessage;
	}

	int RaiseStopIn(lua_State* L)
	{
		lua_sethook(L, &BudgetHook, LUA_MASKCOUNT, 1);
		return luaL_error(L, "%s", StopText());
	}

	// What a script makes costs its bytes: a concatenation, a table's growth or a buffer is one
	// instruction for the count however large it is. Called by the allocator, which may not raise
	// errors: a spent budget stops the run at its next instruction.
	void ChargeMade(size_t Bytes)
	{
		GMadeBytes += int64(Bytes);
		if (GMadeBytes >= MadeChargeStep)
		{
			const int64 Units = GMadeBytes / MadeBytesPerUnit;
			GMadeBytes -= Units * MadeBytesPerUnit;
			// The memory is made whatever the budget says: it is counted as done.
			if (GStop == EStop::None && Spend(0))
			{
				GWork += Units;
				GInstructionsLeft -= Units;
				if (GInstructionsLeft <= 0)
				{
					Stop(EStop::Budget);
				}
			}
		}
	}

	void BudgetHook(lua_State* L, lua_Debug* /*Ar*/)
	{
		if (!GBudgetRunning)
		{
			return;
		}
		if (GStop == EStop::None)
		{
			const int Count = lua_gethookcount(L);
			// The count's instructions are done already: they are counted whatever is left.
			GWork += Count;
			GInstructionsLeft -= Count;
			if (GInstructionsLeft <= 0)
			{
				Stop(EStop::Budget);
			}
			else if (FPlatformTime::Seconds() > GDeadline)
			{
				Stop(EStop::Time);
			}
			else
			{
				// A coroutine stopped in an earlier run counts in steps again.
				if (Count < ThreadStep)
				{
					lua_sethook(L, &BudgetHook, LUA_MASKCOUNT, ThreadStep);
				}
				return;
			}
		}
		else
		{
			++GWork;
		}
		RaiseStopIn(L);
	}

	// The error value on top of the stack as text, without calling any metamethod.
	FString ErrorText(lua_State* L)
	{
		if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
		{
			size_t Len = 0;
			const char* Text = lua_tolstring(L, -1, &Len);
			return FString(FUTF8ToTCHAR(Text, static_cast<int32>(Len)).Get());
		}
		return FString::Printf(TEXT("(error object is a %s value)"), UTF8_TO_TCHAR(luaL_typename(L, -1)));
	}

	// lua_pcall under the instruction budget and the time limit. A call made from inside another
	// keeps the outer budget (and puts the hook on its own state while it runs); once the run is
	// stopped, a nested call fails at once without running anything.
	int CallWithBudget(lua_State* L, int NumArgs, int NumResults, int MessageHandler = 0)
	{
		const bool bOutermost = !GBudgetRunning;
		if (!bOutermost && GStop != EStop::None)
		{
			lua_pop(L, NumArgs + 1);
			lua_pushstring(L, StopText());
			return LUA_ERRRUN;
		}
		const lua_Hook OldHook = lua_gethook(L);
		const int OldMask = lua_gethookmask(L);
		const int OldCount = lua_gethookcount(L);
		if (bOutermost)
		{
			GInstructionsLeft = UnLua::GetInstructionBudget();
			GRunStringCap = size_t(MaxStringResultSetting.Get());
			GWork = 0;
			GMadeBytes = 0;
			GStop = EStop::None;
			GDeadline = FPlatformTime::Seconds() + UnLua::GetTimeLimit();
			GRunState = L;
			GBudgetRunning = true;
		}
		if (bOutermost || OldHook != &BudgetHook)
		{
			lua_sethook(L, &BudgetHook, LUA_MASKCOUNT, HookStep);
		}
		const int Status = lua_pcall(L, NumArgs, NumResults, MessageHandler);
		if (bOutermost || OldHook != &BudgetHook)
		{
			lua_sethook(L, OldHook, OldMask, OldCount);
		}
		if (bOutermost)
		{
			GBudgetRunning = false;
			GStop = EStop::None;
			GRunState = nullptr;
			GLastWork = GWork;
		}
		return Status;
	}

	// xpcall(f, msgh, ...) whose message handler is skipped for the budget's stop: the stop is raised
	// inside the count hook, where Lua runs the handler with hooks off, so a handler that loops could
	// not be stopped. Upvalue 1 of the guard: the script's handler.
	int GuardedHandler(lua_State* L)
	{
		if (GStop != EStop::None)
		{
			return 1;
		}
		lua_pushvalue(L, lua_upvalueindex(1));
		lua_insert(L, 1);
		lua_call(L, lua_gettop(L) - 1, 1);
		return 1;
	}

	int FinishProtectedCall(lua_State* L, int Status, lua_KContext Extra)
	{
		if (Status != LUA_OK && Status != LUA_YIELD)
		{
			lua_pushboolean(L, 0);
			lua_pushvalue(L, -2);
			return 2;
		}
		return lua_gettop(L) - static_cast<int>(Extra);
	}

	int GuardedXpcall(lua_State* L)
	{
		const int Count = lua_gettop(L);
		luaL_checktype(L, 2, LUA_TFUNCTION);
		lua_pushvalue(L, 2);
		lua_pushcclosure(L, &GuardedHandler, 1);
		lua_replace(L, 2);
		// true, then the function, below the function's arguments; the handler stays at 2.
		lua_pushboolean(L, 1);
		lua_pushvalue(L, 1);
		lua_rotate(L, 3, 2);
		const int Status = lua_pcallk(L, Count - 2, LUA_MULTRET, 2, 2, &FinishProtectedCall);
		return FinishProtectedCall(L, Status, 2);
	}

	// setmetatable that refuses a metatable with a finalizer: Lua runs finalizers with hooks off,
	// so a finalizer that loops would hold the state for ever. Upvalue 1: Lua's setmetatable.
	int SetMetatableWithoutFinalizer(lua_State* L)
	{
		if (lua_type(L, 2) == LUA_TTABLE)
		{
			lua_pushliteral(L, "__gc");
			const bool bFinalizer = lua_rawget(L, 2) != LUA_TNIL;
			lua_pop(L, 1);
			if (bFinalizer)
			{
				return luaL_error(L, "finalizers (__gc) are not available to scripts");
			}
		}
		lua_pushvalue(L, lua_upvalueindex(1));
		lua_insert(L, 1);
		lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
		return lua_gettop(L);
	}

	// collectgarbage with the options that neither stop the collector nor change how it runs:
	// "collect" (also without an option), "count" and "step". Upvalue 1: Lua's collectgarbage.
	int RestrictedCollectGarbage(lua_State* L)
	{
		const char* Option = luaL_optstring(L, 1, "collect");
		if (std::strcmp(Option, "collect") != 0 && std::strcmp(Option, "count") != 0 && std::strcmp(Option, "step") != 0)
		{
			return luaL_error(L, "collectgarbage option '%s' is not available to scripts", Option);
		}
		lua_pushvalue(L, lua_upvalueindex(1));
		lua_insert(L, 1);
		lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
		return lua_gettop(L);
	}

	// coroutine.create and coroutine.wrap whose coroutine counts in steps of ThreadStep and pays
	// one step when it is made. Upvalue 1: Lua's function.
	int MakeCountedCoroutine(lua_State* L)
	{
		lua_pushvalue(L, lua_upvalueindex(1));
		lua_insert(L, 1);
		lua_call(L, lua_gettop(L) - 1, 1);
		// create answers the coroutine; wrap a function that holds it as its first upvalue.
		const bool bWrapped = lua_type(L, -1) == LUA_TFUNCTION;
		if (bWrapped && lua_getupvalue(L, -1, 1) == nullptr)
		{
			return 1;
		}
		if (lua_State* Thread = lua_tothread(L, -1))
		{
			lua_sethook(Thread, &BudgetHook, LUA_MASKCOUNT, ThreadStep);
		}
		if (bWrapped)
		{
			lua_pop(L, 1);
		}
		if (!Spend(ThreadStep))
		{
			return RaiseStopIn(L);
		}
		return 1;
	}

	// Replaces the field Name of the table on top of the stack by a closure of Wrapper over it.
	void WrapField(lua_State* L, const char* Name, lua_CFunction Wrapper)
	{
		lua_getfield(L, -1, Name);
		lua_pushcclosure(L, Wrapper, 1);
		lua_setfield(L, -2, Name);
	}

	// Replaces the global function Name by a closure of Wrapper over the original.
	void WrapGlobal(lua_State* L, const char* Name, lua_CFunction Wrapper)
	{
		lua_getglobal(L, Name);
		lua_pushcclosure(L, Wrapper, 1);
		lua_setglobal(L, Name);
	}

	int LoadChunk(lua_State* L, const FString& Chunk, const char* ChunkName)
	{
		const FTCHARToUTF8 Utf8(*Chunk, Chunk.Len());
		return luaL_loadbufferx(L, Utf8.Get(), static_cast<size_t>(Utf8.Length()), ChunkName, "t");
	}

	// load(chunk [, chunkname [, mode [, env]]]) with the mode forced to text: binary chunks are
	// not checked by Lua's loader, so texts from outside never reach it. Upvalue 1: Lua's load.
	int LoadTextOnly(lua_State* L)
	{
		if (lua_gettop(L) < 3)
		{
			lua_settop(L, 3);
		}
		lua_pushliteral(L, "t");
		lua_replace(L, 3);
		lua_pushvalue(L, lua_upvalueindex(1));
		lua_insert(L, 1);
		lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
		return lua_gettop(L);
	}

	int Panic(lua_State* L)
	{
		UE_LOG(LogUnLua, Error, TEXT("Unprotected Lua error: %s"), *ErrorText(L));
		return 0;
	}

	void OpenRestrictedLibraries(lua_State* L)
	{
		static const luaL_Reg Libraries[] = {
			{LUA_GNAME, luaopen_base},
			{LUA_COLIBNAME, luaopen_coroutine},
			{LUA_TABLIBNAME, luaopen_table},
			{LUA_STRLIBNAME, luaopen_string},
			{LUA_MATHLIBNAME, luaopen_math},
			{LUA_UTF8LIBNAME, luaopen_utf8},
		};
		for (const luaL_Reg& Library : Libraries)
		{
			luaL_requiref(L, Library.name, Library.func, 1);
			lua_pop(L, 1);
		}

		// os offers the clock and the date only.
		luaopen_os(L);
		lua_createtable(L, 0, 3);
		for (const char* Name : {"time", "clock", "date"})
		{
			lua_getfield(L, -2, Name);
			lua_setfield(L, -2, Name);
		}
		lua_setglobal(L, LUA_OSLIBNAME);
		lua_pop(L, 1);

		// Calls that work in C in proportion to their input pay for it, before the wrappers below
		// take the places of some of them.
		UnLuaBulkCalls::Install(L);

		// Files are out of reach: no dofile, no loadfile; load takes text only.
		lua_pushnil(L);
		lua_setglobal(L, "dofile");
		lua_pushnil(L);
		lua_setglobal(L, "loadfile");
		WrapGlobal(L, "load", &LoadTextOnly);
		WrapGlobal(L, "setmetatable", &SetMetatableWithoutFinalizer);
		WrapGlobal(L, "collectgarbage", &RestrictedCollectGarbage);
		lua_pushcfunction(L, &GuardedXpcall);
		lua_setglobal(L, "xpcall");

		lua_getglobal(L, LUA_COLIBNAME);
		WrapField(L, "create", &MakeCountedCoroutine);
		WrapField(L, "wrap", &MakeCountedCoroutine);
		lua_pop(L, 1);

		// The pattern functions with bounded work.
		lua_getglobal(L, LUA_STRLIBNAME);
		UnLuaPatterns::Install(L);
		lua_pop(L, 1);
	}
}

FLuaEnv::FLuaEnv() : MemoryCap(size_t(MemoryLimitSetting.Get()))
{
	L = lua_newstate(&FLuaEnv::Allocate, this);
	if (L == nullptr)
	{
		UE_LOG(LogUnLua, Error, TEXT("The Lua state could not be made"));
		return;
	}
	lua_atpanic(L, &Panic);
	OpenRestrictedLibraries(L);
	for (const FExportedType& Type : ExportedTypes())
	{
		Type.Register(L);
	}
}

FLuaEnv::~FLuaEnv()
{
	if (L != nullptr)
	{
		lua_close(L);
		L = nullptr;
	}
}

bool FLuaEnv::DoString(const FString& Chunk, FString& OutError, const char* ChunkName)
{
	return UnLua::RunChunk(L, Chunk, OutError, ChunkName);
}

void* FLuaEnv::Allocate(void* UserData, void* Block, size_t OldSize, size_t NewSize)
{
	FLuaEnv* Env = static_cast<FLuaEnv*>(UserData);
	// Without a block, OldSize tells the kind of object, not a size.
	const size_t Old = Block ? OldSize : 0;
	if (NewSize == 0)
	{
		free(Block);
		Env->MemoryInUse -= Old;
		return nullptr;
	}
	if (NewSize > Old && Env->MemoryInUse - Old + NewSize > Env->MemoryCap)
	{
		return nullptr;
	}
	if (NewSize > Old && GBudgetRunning)
	{
		ChargeMade(NewSize - Old);
	}
	void* Result = realloc(Block, NewSize);
	if (Result != nullptr)
	{
		Env->MemoryInUse = Env->MemoryInUse - Old + NewSize;
	}
	return Result;
}

void UnLua::ExportType(const char* Name, void (*Register)(lua_State*))
{
	if (!Name || !Register)
	{
		return;
	}
	std::vector<FExportedType>& Types = ExportedTypes();
	for (const FExportedType& Type : Types)
	{
		if (std::strcmp(Type.Name, Name) == 0)
		{
			return;
		}
	}
	Types.push_back({Name, Register});
	if (lua_State* Process = GetState())
	{
		Register(Process);
	}
}

lua_State* UnLua::GetState()
{
	const std::unique_ptr<FLuaEnv>& Env = ProcessEnv();
	return Env ? Env->GetMainState() : nullptr;
}

lua_State* UnLua::Startup()
{
	std::unique_ptr<FLuaEnv>& Env = ProcessEnv();
	if (!Env)
	{
		Env = std::make_unique<FLuaEnv>();
		if (Env->GetMainState() == nullptr)
		{
			Env.reset();
		}
	}
	return GetState();
}

void UnLua::Shutdown()
{
	ProcessEnv().reset();
}

bool UnLua::CompileChunk(lua_State* L, const FString& Chunk, FString* OutError)
{
	if (L == nullptr)
	{
		return false;
	}
	const bool bCompiled = LoadChunk(L, Chunk, "chunk") == LUA_OK;
	if (!bCompiled && OutError)
	{
		*OutError = ErrorText(L);
	}
	lua_pop(L, 1);
	return bCompiled;
}

void UnLua::SetInstructionBudget(int64 Budget)
{
	GBudget.store(Budget <= 0 ? 0 : Budget < 1000 ? 1000 : Budget);
}

int64 UnLua::GetInstructionBudget()
{
	const int64 Chosen = GBudget.load();
	return Chosen > 0 ? Chosen : InstructionBudgetSetting.Get();
}

size_t UnLuaBudget::MaxStringResult()
{
	return GBudgetRunning ? GRunStringCap : size_t(MaxStringResultSetting.Get());
}

bool UnLua::ChargeWork(int64 Work)
{
	return Spend(Work);
}

int64 UnLua::GetLastRunWork()
{
	return GLastWork;
}

int UnLua::PCallWithBudget(lua_State* L, int NumArgs, int NumResults, int MessageHandler)
{
	return CallWithBudget(L, NumArgs, NumResults, MessageHandler);
}

bool UnLua::ProtectedCall(lua_State* L, int NumArgs, int NumResults, FString& OutError)
{
	OutError.Reset();
	if (L == nullptr)
	{
		OutError = TEXT("Lua is not available");
		return false;
	}
	if (CallWithBudget(L, NumArgs, NumResults) != LUA_OK)
	{
		OutError = ErrorText(L);
		lua_pop(L, 1);
		return false;
	}
	return true;
}

bool UnLua::RunChunk(lua_State* L, const FString& Chunk, FString& OutError, const char* ChunkName)
{
	OutError.Reset();
	if (L == nullptr)
	{
		OutError = TEXT("Lua is not available");
		return false;
	}
	const int Top = lua_gettop(L);
	int Status = LoadChunk(L, Chunk, ChunkName ? ChunkName : "chunk");
	if (Status == LUA_OK)
	{
		Status = CallWithBudget(L, 0, 0);
	}
	if (Status != LUA_OK)
	{
		OutError = ErrorText(L);
	}
	lua_settop(L, Top);
	return Status == LUA_OK;
}

void UnLua::SetTimeLimit(double Seconds)
{
	GTimeLimit.store(Seconds < 0.0 ? -1.0 : Seconds);
}

double UnLua::GetTimeLimit()
{
	const double Chosen = GTimeLimit.load();
	return Chosen >= 0.0 ? Chosen : TimeLimitSetting.Get();
}

bool UnLua::RunInFreshSandbox(const char* Text, size_t Length, FString& OutError)
{
	OutError.Reset();
	FLuaEnv Env;
	lua_State* L = Env.GetMainState();
	if (!L)
	{
		OutError = TEXT("Lua is not available");
		return false;
	}
	if (luaL_loadbufferx(L, Text, Length, "chunk", "t") != LUA_OK || CallWithBudget(L, 0, 0) != LUA_OK)
	{
		OutError = ErrorText(L);
		return false;
	}
	return true;
}

bool UnLuaBudget::Charge(int64 Work)
{
	return Spend(Work);
}

int UnLuaBudget::RaiseStop(lua_State* L)
{
	return RaiseStopIn(L);
}

const char* UnLuaBudget::StopMessage()
{
	return StopText();
}
