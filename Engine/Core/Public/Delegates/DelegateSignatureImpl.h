// TDelegate: a single-cast delegate holding at most one binding.
#pragma once

#include "CoreTypes.h"
#include "Delegates/DelegateInstancesImpl.h"
#include "Delegates/IDelegateInstance.h"
#include "Templates/SharedPointer.h"

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

// Thread-safety choice of multicast delegates: the default is used from one thread at a time, the
// TS policy locks its invocation list and may be bound, unbound and broadcast from any thread.
struct FDefaultDelegateUserPolicy
{
	static constexpr bool bThreadSafe = false;
};

struct FDefaultTSDelegateUserPolicy
{
	static constexpr bool bThreadSafe = true;
};

template <typename FuncType, typename UserPolicy = FDefaultDelegateUserPolicy>
class TDelegate;

template <typename FuncType, typename UserPolicy = FDefaultDelegateUserPolicy>
class TMulticastDelegate;

template <typename RetType, typename... ArgTypes, typename UserPolicy>
class TDelegate<RetType(ArgTypes...), UserPolicy>
{
	using FInstance = IBaseDelegateInstance<RetType(ArgTypes...)>;

	template <typename BindingType, typename... VarTypes>
	using TInstanceFor = UE::Delegates::Private::TDelegateInstance<RetType(ArgTypes...), BindingType, std::decay_t<VarTypes>...>;

	template <typename CallableType, typename... VarTypes>
	static constexpr bool TIsCallable = std::is_invocable_r_v<RetType, CallableType, ArgTypes..., std::decay_t<VarTypes>&...>;

	template <typename UserClass, typename MethodPtrType, typename... VarTypes>
	static constexpr bool TIsMethodCallable = std::is_invocable_r_v<RetType, MethodPtrType, UserClass*, ArgTypes..., std::decay_t<VarTypes>&...>;

public:
	using TFuncType = RetType(ArgTypes...);
	using RetValType = RetType;

	TDelegate() = default;
	TDelegate(std::nullptr_t) {}
	TDelegate(const TDelegate& Other) : Instance(Other.Instance ? Other.Instance->Clone() : nullptr) {}
	TDelegate(TDelegate&& Other) noexcept = default;
	~TDelegate() = default;

	TDelegate& operator=(const TDelegate& Other)
	{
		if (this != &Other)
		{
			Instance.reset(Other.Instance ? Other.Instance->Clone() : nullptr);
		}
		return *this;
	}

	TDelegate& operator=(TDelegate&& Other) noexcept
	{
		if (this != &Other)
		{
			Instance = std::move(Other.Instance);
		}
		return *this;
	}

	// ---- Creating ----

	// A free or static function.
	template <typename FuncPtrType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateStatic(FuncPtrType InFunc, VarTypes&&... Vars)
	{
		static_assert(TIsCallable<FuncPtrType, VarTypes...>, "function does not match the delegate's signature and payload");
		using FBinding = UE::Delegates::Private::TStaticBinding<FuncPtrType>;
		return TDelegate(new TInstanceFor<FBinding, VarTypes...>(FBinding{InFunc}, std::forward<VarTypes>(Vars)...));
	}

	// A lambda or other callable, copied into the delegate.
	template <typename FunctorType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateLambda(FunctorType&& InFunctor, VarTypes&&... Vars)
	{
		using FDecayed = std::decay_t<FunctorType>;
		static_assert(TIsCallable<FDecayed&, VarTypes...>, "lambda does not match the delegate's signature and payload");
		using FBinding = UE::Delegates::Private::TLambdaBinding<FDecayed>;
		return TDelegate(new TInstanceFor<FBinding, VarTypes...>(FBinding{std::forward<FunctorType>(InFunctor)}, std::forward<VarTypes>(Vars)...));
	}

	// A lambda that runs only while InUserObject is alive (held weakly, see TDelegateObjectTraits).
	template <typename UserClass, typename FunctorType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateWeakLambda(UserClass* InUserObject, FunctorType&& InFunctor, VarTypes&&... Vars)
	{
		using FDecayed = std::decay_t<FunctorType>;
		static_assert(TIsCallable<FDecayed&, VarTypes...>, "lambda does not match the delegate's signature and payload");
		using FBinding = UE::Delegates::Private::TWeakLambdaBinding<UserClass, FDecayed>;
		using FTraits = typename FBinding::FTraits;
		return TDelegate(new TInstanceFor<FBinding, VarTypes...>(
			FBinding{FTraits::MakeWeak(const_cast<std::remove_cv_t<UserClass>*>(InUserObject)), InUserObject, std::forward<FunctorType>(InFunctor)},
			std::forward<VarTypes>(Vars)...));
	}

	// A member function on an object whose lifetime the caller guarantees.
	template <typename UserClass, typename MethodPtrType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateRaw(UserClass* InUserObject, MethodPtrType InFunc, VarTypes&&... Vars)
	{
		static_assert(std::is_member_function_pointer_v<MethodPtrType>, "CreateRaw needs a member function");
		static_assert(TIsMethodCallable<UserClass, MethodPtrType, VarTypes...>, "method does not match the delegate's signature and payload");
		using FBinding = UE::Delegates::Private::TRawMethodBinding<UserClass, MethodPtrType>;
		return TDelegate(new TInstanceFor<FBinding, VarTypes...>(FBinding{InUserObject, InFunc}, std::forward<VarTypes>(Vars)...));
	}

	// A member function on an object with tracked lifetime; the object is held weakly and a dead
	// object's binding is not called.
	template <typename UserClass, typename MethodPtrType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateUObject(UserClass* InUserObject, MethodPtrType InFunc, VarTypes&&... Vars)
	{
		static_assert(std::is_member_function_pointer_v<MethodPtrType>, "CreateUObject needs a member function");
		static_assert(TIsMethodCallable<UserClass, MethodPtrType, VarTypes...>, "method does not match the delegate's signature and payload");
		using FBinding = UE::Delegates::Private::TUObjectMethodBinding<UserClass, MethodPtrType>;
		using FTraits = typename FBinding::FTraits;
		return TDelegate(new TInstanceFor<FBinding, VarTypes...>(
			FBinding{FTraits::MakeWeak(const_cast<std::remove_cv_t<UserClass>*>(InUserObject)), InUserObject, InFunc},
			std::forward<VarTypes>(Vars)...));
	}

	// A member function on a shared object, held by a weak pointer and pinned for each call.
	template <typename UserClass, ESPMode Mode, typename MethodPtrType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateSP(const TSharedRef<UserClass, Mode>& InUserObjectRef, MethodPtrType InFunc, VarTypes&&... Vars)
	{
		static_assert(std::is_member_function_pointer_v<MethodPtrType>, "CreateSP needs a member function");
		static_assert(TIsMethodCallable<UserClass, MethodPtrType, VarTypes...>, "method does not match the delegate's signature and payload");
		using FBinding = UE::Delegates::Private::TSPMethodBinding<UserClass, TWeakPtr<UserClass, Mode>, MethodPtrType>;
		return TDelegate(new TInstanceFor<FBinding, VarTypes...>(
			FBinding{TWeakPtr<UserClass, Mode>(InUserObjectRef), &InUserObjectRef.Get(), InFunc}, std::forward<VarTypes>(Vars)...));
	}

	template <typename UserClass, ESPMode Mode, typename MethodPtrType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateSP(const TSharedPtr<UserClass, Mode>& InUserObject, MethodPtrType InFunc, VarTypes&&... Vars)
	{
		check(InUserObject.IsValid());
		return CreateSP(InUserObject.ToSharedRef(), InFunc, std::forward<VarTypes>(Vars)...);
	}

	// A member function on an object that derives from TSharedFromThis.
	template <typename UserClass, typename MethodPtrType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateSP(UserClass* InUserObject, MethodPtrType InFunc, VarTypes&&... Vars)
	{
		return CreateSP(StaticCastSharedRef<UserClass>(InUserObject->AsShared()), InFunc, std::forward<VarTypes>(Vars)...);
	}

	template <typename UserObjectType, typename MethodPtrType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateThreadSafeSP(UserObjectType&& InUserObject, MethodPtrType InFunc, VarTypes&&... Vars)
	{
		return CreateSP(std::forward<UserObjectType>(InUserObject), InFunc, std::forward<VarTypes>(Vars)...);
	}

	// A lambda that runs only while the shared object is alive (pinned for the call).
	template <typename UserClass, ESPMode Mode, typename FunctorType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateSPLambda(const TSharedRef<UserClass, Mode>& InUserObjectRef, FunctorType&& InFunctor, VarTypes&&... Vars)
	{
		using FDecayed = std::decay_t<FunctorType>;
		static_assert(TIsCallable<FDecayed&, VarTypes...>, "lambda does not match the delegate's signature and payload");
		using FBinding = UE::Delegates::Private::TSPLambdaBinding<TWeakPtr<UserClass, Mode>, FDecayed>;
		return TDelegate(new TInstanceFor<FBinding, VarTypes...>(
			FBinding{TWeakPtr<UserClass, Mode>(InUserObjectRef), &InUserObjectRef.Get(), std::forward<FunctorType>(InFunctor)},
			std::forward<VarTypes>(Vars)...));
	}

	template <typename UserClass, typename FunctorType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateSPLambda(UserClass* InUserObject, FunctorType&& InFunctor, VarTypes&&... Vars)
	{
		return CreateSPLambda(StaticCastSharedRef<UserClass>(InUserObject->AsShared()), std::forward<FunctorType>(InFunctor), std::forward<VarTypes>(Vars)...);
	}

	// A reflected function of InUserObject called by name (see IDelegateUFunctionHandler); the object
	// is held weakly.
	template <typename UserClass, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateUFunction(UserClass* InUserObject, const FName& InFunctionName, VarTypes&&... Vars)
	{
		using FBinding = UE::Delegates::Private::TUFunctionBinding<UserClass>;
		using FTraits = typename FBinding::FTraits;
		return TDelegate(new TInstanceFor<FBinding, VarTypes...>(
			FBinding{FTraits::MakeWeak(const_cast<std::remove_cv_t<UserClass>*>(InUserObject)), InUserObject, InFunctionName},
			std::forward<VarTypes>(Vars)...));
	}

	// ---- Binding (replaces any earlier binding) ----

	template <typename... Types> void BindStatic(Types&&... Args) { *this = CreateStatic(std::forward<Types>(Args)...); }
	template <typename... Types> void BindLambda(Types&&... Args) { *this = CreateLambda(std::forward<Types>(Args)...); }
	template <typename... Types> void BindWeakLambda(Types&&... Args) { *this = CreateWeakLambda(std::forward<Types>(Args)...); }
	template <typename... Types> void BindRaw(Types&&... Args) { *this = CreateRaw(std::forward<Types>(Args)...); }
	template <typename... Types> void BindUObject(Types&&... Args) { *this = CreateUObject(std::forward<Types>(Args)...); }
	template <typename... Types> void BindSP(Types&&... Args) { *this = CreateSP(std::forward<Types>(Args)...); }
	template <typename... Types> void BindThreadSafeSP(Types&&... Args) { *this = CreateThreadSafeSP(std::forward<Types>(Args)...); }
	template <typename... Types> void BindSPLambda(Types&&... Args) { *this = CreateSPLambda(std::forward<Types>(Args)...); }
	template <typename... Types> void BindUFunction(Types&&... Args) { *this = CreateUFunction(std::forward<Types>(Args)...); }

	// ---- Using ----

	// True when bound and the bound object (if any) is still alive.
	bool IsBound() const { return Instance && Instance->IsSafeToExecute(); }

	// Calls the binding; calling an unbound delegate is a programming error.
	RetType Execute(ArgTypes... Args) const
	{
		check(Instance);
		return Instance->Execute(std::forward<ArgTypes>(Args)...);
	}

	// Calls the binding when it is bound and alive; returns whether it was called.
	bool ExecuteIfBound(ArgTypes... Args) const
		requires std::is_void_v<RetType>
	{
		return Instance && Instance->ExecuteIfSafe(std::forward<ArgTypes>(Args)...);
	}

	void Unbind() { Instance.reset(); }

	FDelegateHandle GetHandle() const { return Instance ? Instance->GetHandle() : FDelegateHandle(); }

	// True when the binding targets this object (raw, shared or weakly held).
	bool IsBoundToObject(const void* InUserObject) const
	{
		return InUserObject != nullptr && Instance && Instance->GetObjectForRemoval() == InUserObject;
	}

	// The bound object when it is a live UObject, else nullptr.
	UObject* GetUObject() const { return Instance ? Instance->GetUObject() : nullptr; }

	// The binding itself, for code that builds on delegates (multicast lists, timers); may be null.
	const FInstance* GetDelegateInstanceProtected() const { return Instance.get(); }

private:
	template <typename, typename>
	friend class TMulticastDelegate;

	explicit TDelegate(FInstance* InInstance) : Instance(InInstance) {}

	std::unique_ptr<FInstance> Instance;
};
