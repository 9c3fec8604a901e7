// The declaration macros of native delegates. Parameter lists are types only, e.g.
// DECLARE_DELEGATE_TwoParams(FOnScore, const FString&, int32).
#pragma once

#define FUNC_DECLARE_DELEGATE(DelegateName, ReturnType, ...) typedef TDelegate<ReturnType(__VA_ARGS__)> DelegateName
#define FUNC_DECLARE_MULTICAST_DELEGATE(MulticastDelegateName, ReturnType, ...) typedef TMulticastDelegate<ReturnType(__VA_ARGS__)> MulticastDelegateName
#define FUNC_DECLARE_TS_MULTICAST_DELEGATE(MulticastDelegateName, ReturnType, ...) typedef TMulticastDelegate<ReturnType(__VA_ARGS__), FDefaultTSDelegateUserPolicy> MulticastDelegateName
#define FUNC_DECLARE_EVENT(OwningType, EventName, ReturnType, ...) \
	class EventName : public TEvent<ReturnType(__VA_ARGS__)> \
	{ \
		friend class OwningType; \
	};

// Single-cast, no return value.
#define DECLARE_DELEGATE(DelegateName) FUNC_DECLARE_DELEGATE(DelegateName, void)
#define DECLARE_DELEGATE_OneParam(DelegateName, ...) FUNC_DECLARE_DELEGATE(DelegateName, void, __VA_ARGS__)
#define DECLARE_DELEGATE_TwoParams(DelegateName, ...) FUNC_DECLARE_DELEGATE(DelegateName, void, __VA_ARGS__)
#define DECLARE_DELEGATE_ThreeParams(DelegateName, ...) FUNC_DECLARE_DELEGATE(DelegateName, void, __VA_ARGS__)
#define DECLARE_DELEGATE_FourParams(DelegateName, ...) FUNC_DECLARE_DELEGATE(DelegateName, void, __VA_ARGS__)
#define DECLARE_DELEGATE_FiveParams(DelegateName, ...) FUNC_DECLARE_DELEGATE(DelegateName, void, __VA_ARGS__)
#define DECLARE_DELEGATE_SixParams(DelegateName, ...) FUNC_DECLARE_DELEGATE(DelegateName, void, __VA_ARGS__)
#define DECLARE_DELEGATE_SevenParams(DelegateName, ...) FUNC_DECLARE_DELEGATE(DelegateName, void, __VA_ARGS__)
#define DECLARE_DELEGATE_EightParams(DelegateName, ...) FUNC_DECLARE_DELEGATE(DelegateName, void, __VA_ARGS__)
#define DECLARE_DELEGATE_NineParams(DelegateName, ...) FUNC_DECLARE_DELEGATE(DelegateName, void, __VA_ARGS__)

// Single-cast with a return value.
#define DECLARE_DELEGATE_RetVal(ReturnType, DelegateName) FUNC_DECLARE_DELEGATE(DelegateName, ReturnType)
#define DECLARE_DELEGATE_RetVal_OneParam(ReturnType, DelegateName, ...) FUNC_DECLARE_DELEGATE(DelegateName, ReturnType, __VA_ARGS__)
#define DECLARE_DELEGATE_RetVal_TwoParams(ReturnType, DelegateName, ...) FUNC_DECLARE_DELEGATE(DelegateName, ReturnType, __VA_ARGS__)
#define DECLARE_DELEGATE_RetVal_ThreeParams(ReturnType, DelegateName, ...) FUNC_DECLARE_DELEGATE(DelegateName, ReturnType, __VA_ARGS__)
#define DECLARE_DELEGATE_RetVal_FourParams(ReturnType, DelegateName, ...) FUNC_DECLARE_DELEGATE(DelegateName, ReturnType, __VA_ARGS__)
#define DECLARE_DELEGATE_RetVal_FiveParams(ReturnType, DelegateName, ...) FUNC_DECLARE_DELEGATE(DelegateName, ReturnType, __VA_ARGS__)
#define DECLARE_DELEGATE_RetVal_SixParams(ReturnType, DelegateName, ...) FUNC_DECLARE_DELEGATE(DelegateName, ReturnType, __VA_ARGS__)
#define DECLARE_DELEGATE_RetVal_SevenParams(ReturnType, DelegateName, ...) FUNC_DECLARE_DELEGATE(DelegateName, ReturnType, __VA_ARGS__)
#define DECLARE_DELEGATE_RetVal_EightParams(ReturnType, DelegateName, ...) FUNC_DECLARE_DELEGATE(DelegateName, ReturnType, __VA_ARGS__)
#define DECLARE_DELEGATE_RetVal_NineParams(ReturnType, DelegateName, ...) FUNC_DECLARE_DELEGATE(DelegateName, ReturnType, __VA_ARGS__)

// Multicast.
#define DECLARE_MULTICAST_DELEGATE(DelegateName) FUNC_DECLARE_MULTICAST_DELEGATE(DelegateName, void)
#define DECLARE_MULTICAST_DELEGATE_OneParam(DelegateName, ...) FUNC_DECLARE_MULTICAST_DELEGATE(DelegateName, void, __VA_ARGS__)
#define DECLARE_MULTICAST_DELEGATE_TwoParams(DelegateName, ...) FUNC_DECLARE_MULTICAST_DELEGATE(DelegateName, void, __VA_ARGS__)
#define DECLARE_MULTICAST_DELEGATE_ThreeParams(DelegateName, ...) FUNC_DECLARE_MULTICAST_DELEGATE(DelegateName, void, __VA_ARGS__)
#define DECLARE_MULTICAST_DELEGATE_FourParams(DelegateName, ...) FUNC_DECLARE_MULTICAST_DELEGATE(DelegateName, void, __VA_ARGS__)
#define DECLARE_MULTICAST_DELEGATE_FiveParams(DelegateName, ...) FUNC_DECLARE_MULTICAST_DELEGATE(DelegateName, void, __VA_ARGS__)
#define DECLARE_MULTICAST_DELEGATE_SixParams(DelegateName, ...) FUNC_DECLARE_MULTICAST_DELEGATE(DelegateName, void, __VA_ARGS__)
#define DECLARE_MULTICAST_DELEGATE_SevenParams(DelegateName, ...) FUNC_DECLARE_MULTICAST_DELEGATE(DelegateName, void, __VA_ARGS__)
#define DECLARE_MULTICAST_DELEGATE_EightParams(DelegateName, ...) FUNC_DECLARE_MULTICAST_DELEGATE(DelegateName, void, __VA_ARGS__)
#define DECLARE_MULTICAST_DELEGATE_NineParams(DelegateName, ...) FUNC_DECLARE_MULTICAST_DELEGATE(DelegateName, void, __VA_ARGS__)

// Thread-safe multicast.
#define DECLARE_TS_MULTICAST_DELEGATE(DelegateName) FUNC_DECLARE_TS_MULTICAST_DELEGATE(DelegateName, void)
#define DECLARE_TS_MULTICAST_DELEGATE_OneParam(DelegateName, ...) FUNC_DECLARE_TS_MULTICAST_DELEGATE(DelegateName, void, __VA_ARGS__)
#define DECLARE_TS_MULTICAST_DELEGATE_TwoParams(DelegateName, ...) FUNC_DECLARE_TS_MULTICAST_DELEGATE(DelegateName, void, __VA_ARGS__)
#define DECLARE_TS_MULTICAST_DELEGATE_ThreeParams(DelegateName, ...) FUNC_DECLARE_TS_MULTICAST_DELEGATE(DelegateName, void, __VA_ARGS__)
#define DECLARE_TS_MULTICAST_DELEGATE_FourParams(DelegateName, ...) FUNC_DECLARE_TS_MULTICAST_DELEGATE(DelegateName, void, __VA_ARGS__)
#define DECLARE_TS_MULTICAST_DELEGATE_FiveParams(DelegateName, ...) FUNC_DECLARE_TS_MULTICAST_DELEGATE(DelegateName, void, __VA_ARGS__)
#define DECLARE_TS_MULTICAST_DELEGATE_SixParams(DelegateName, ...) FUNC_DECLARE_TS_MULTICAST_DELEGATE(DelegateName, void, __VA_ARGS__)
#define DECLARE_TS_MULTICAST_DELEGATE_SevenParams(DelegateName, ...) FUNC_DECLARE_TS_MULTICAST_DELEGATE(DelegateName, void, __VA_ARGS__)
#define DECLARE_TS_MULTICAST_DELEGATE_EightParams(DelegateName, ...) FUNC_DECLARE_TS_MULTICAST_DELEGATE(DelegateName, void, __VA_ARGS__)
#define DECLARE_TS_MULTICAST_DELEGATE_NineParams(DelegateName, ...) FUNC_DECLARE_TS_MULTICAST_DELEGATE(DelegateName, void, __VA_ARGS__)

// Events: multicast delegates that only OwningType may broadcast.
#define DECLARE_EVENT(OwningType, EventName) FUNC_DECLARE_EVENT(OwningType, EventName, void)
#define DECLARE_EVENT_OneParam(OwningType, EventName, ...) FUNC_DECLARE_EVENT(OwningType, EventName, void, __VA_ARGS__)
#define DECLARE_EVENT_TwoParams(OwningType, EventName, ...) FUNC_DECLARE_EVENT(OwningType, EventName, void, __VA_ARGS__)
#define DECLARE_EVENT_ThreeParams(OwningType, EventName, ...) FUNC_DECLARE_EVENT(OwningType, EventName, void, __VA_ARGS__)
#define DECLARE_EVENT_FourParams(OwningType, EventName, ...) FUNC_DECLARE_EVENT(OwningType, EventName, void, __VA_ARGS__)
#define DECLARE_EVENT_FiveParams(OwningType, EventName, ...) FUNC_DECLARE_EVENT(OwningType, EventName, void, __VA_ARGS__)
#define DECLARE_EVENT_SixParams(OwningType, EventName, ...) FUNC_DECLARE_EVENT(OwningType, EventName, void, __VA_ARGS__)
#define DECLARE_EVENT_SevenParams(OwningType, EventName, ...) FUNC_DECLARE_EVENT(OwningType, EventName, void, __VA_ARGS__)
#define DECLARE_EVENT_EightParams(OwningType, EventName, ...) FUNC_DECLARE_EVENT(OwningType, EventName, void, __VA_ARGS__)
#define DECLARE_EVENT_NineParams(OwningType, EventName, ...) FUNC_DECLARE_EVENT(OwningType, EventName, void, __VA_ARGS__)
