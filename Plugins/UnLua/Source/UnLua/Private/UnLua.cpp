#include "UnLua.h"

#include "lua.hpp"

#include <memory>

DEFINE_LOG_CATEGORY_STATIC(LogUnLua, Log, All);

namespace
{
	// The process's environment; made and closed on the game thread by the module.
	std::unique_ptr<FLuaEnv>& ProcessEnv()
	{
		static std::unique_ptr<FLuaEnv> Env;
		return Env;
	}

	// Instructions left to the running chunk; the count hook takes HookStep at a time. Coroutines
	// inherit the hook, so one resumed after its chunk ended finds no budget running and goes on.
	thread_local int64 GInstructionsLeft = 0;
	thread_local bool GBudgetRunning = false;
	constexpr int HookStep = 10000;

	void BudgetHook(lua_State* L, lua_Debug* /*Ar*/)
	{
		if (!GBudgetRunning)
		{
			return;
		}
		GInstructionsLeft -= HookStep;
		if (GInstructionsLeft <= 0)
		{
			luaL_error(L, "script stopped: it ran longer than its instruction budget");
		}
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

	// lua_pcall under the instruction budget. A call made from inside another keeps the outer
	// budget and hook.
	int CallWithBudget(lua_State* L, int NumArgs, int NumResults, int MessageHandler = 0)
	{
		const lua_Hook OldHook = lua_gethook(L);
		const int OldMask = lua_gethookmask(L);
		const int OldCount = lua_gethookcount(L);
		const bool bOutermost = !GBudgetRunning;
		if (bOutermost)
		{
			GInstructionsLeft = UnLua::InstructionBudget;
			GBudgetRunning = true;
			lua_sethook(L, &BudgetHook, LUA_MASKCOUNT, HookStep);
		}
		const int Status = lua_pcall(L, NumArgs, NumResults, MessageHandler);
		if (bOutermost)
		{
			lua_sethook(L, OldHook, OldMask, OldCount);
			GBudgetRunning = false;
		}
		return Status;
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

		// Files are out of reach: no dofile, no loadfile; load takes text only.
		lua_pushnil(L);
		lua_setglobal(L, "dofile");
		lua_pushnil(L);
		lua_setglobal(L, "loadfile");
		lua_getglobal(L, "load");
		lua_pushcclosure(L, &LoadTextOnly, 1);
		lua_setglobal(L, "load");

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
	}
}

FLuaEnv::FLuaEnv()
{
	L = lua_newstate(&FLuaEnv::Allocate, this);
	if (L == nullptr)
	{
		UE_LOG(LogUnLua, Error, TEXT("The Lua state could not be made"));
		return;
	}
	lua_atpanic(L, &Panic);
	OpenRestrictedLibraries(L);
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
	if (NewSize > Old && Env->MemoryInUse - Old + NewSize > MemoryLimit)
	{
		return nullptr;
	}
	void* Result = realloc(Block, NewSize);
	if (Result != nullptr)
	{
		Env->MemoryInUse = Env->MemoryInUse - Old + NewSize;
	}
	return Result;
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
