// The delegate lists of the online interfaces: for an event On<Name> with a multicast type
// F<Name> (and its single delegate F<Name>Delegate), Add<...>_Handle, Clear<...>_Handle,
// Clear<...>Delegates and Trigger<...>Delegates. Player events keep one list per local user.
#pragma once

#include "Delegates/Delegate.h"

#define DEFINE_ONLINE_DELEGATE(DelegateName)                                                                      \
public:                                                                                                           \
	F##DelegateName DelegateName##Delegates;                                                                      \
	virtual FDelegateHandle Add##DelegateName##Delegate_Handle(const F##DelegateName##Delegate& Delegate)         \
	{                                                                                                             \
		return DelegateName##Delegates.Add(Delegate);                                                             \
	}                                                                                                             \
	virtual void Clear##DelegateName##Delegate_Handle(FDelegateHandle& Handle)                                    \
	{                                                                                                             \
		DelegateName##Delegates.Remove(Handle);                                                                   \
		Handle.Reset();                                                                                           \
	}                                                                                                             \
	virtual void Clear##DelegateName##Delegates(const void* Object) { DelegateName##Delegates.RemoveAll(Object); } \
	template <typename... ArgTypes>                                                                               \
	void Trigger##DelegateName##Delegates(ArgTypes&&... Args)                                                     \
	{                                                                                                             \
		DelegateName##Delegates.Broadcast(std::forward<ArgTypes>(Args)...);                                       \
	}

#define DEFINE_ONLINE_PLAYER_DELEGATE(MaxPlayers, DelegateName)                                                   \
public:                                                                                                           \
	F##DelegateName DelegateName##Delegates[MaxPlayers];                                                          \
	virtual FDelegateHandle Add##DelegateName##Delegate_Handle(int32 LocalUserNum, const F##DelegateName##Delegate& Delegate) \
	{                                                                                                             \
		return LocalUserNum >= 0 && LocalUserNum < MaxPlayers ? DelegateName##Delegates[LocalUserNum].Add(Delegate) : FDelegateHandle(); \
	}                                                                                                             \
	virtual void Clear##DelegateName##Delegate_Handle(int32 LocalUserNum, FDelegateHandle& Handle)                \
	{                                                                                                             \
		if (LocalUserNum >= 0 && LocalUserNum < MaxPlayers)                                                       \
		{                                                                                                         \
			DelegateName##Delegates[LocalUserNum].Remove(Handle);                                                 \
		}                                                                                                         \
		Handle.Reset();                                                                                           \
	}                                                                                                             \
	template <typename... ArgTypes>                                                                               \
	void Trigger##DelegateName##Delegates(int32 LocalUserNum, ArgTypes&&... Args)                                 \
	{                                                                                                             \
		if (LocalUserNum >= 0 && LocalUserNum < MaxPlayers)                                                       \
		{                                                                                                         \
			DelegateName##Delegates[LocalUserNum].Broadcast(LocalUserNum, std::forward<ArgTypes>(Args)...);       \
		}                                                                                                         \
	}
