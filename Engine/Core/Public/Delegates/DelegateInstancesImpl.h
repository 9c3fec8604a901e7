// The kinds of delegate bindings. Each kind is a small "binding" policy (how to reach the target and
// whether it is alive); TDelegateInstance adds the payload (extra arguments appended after the call
// arguments) and the virtual interface.
#pragma once

#include "CoreTypes.h"
#include "Delegates/DelegateObjectTraits.h"
#include "Delegates/DelegateUFunctionHandler.h"
#include "Delegates/IDelegateInstance.h"

#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace UE::Delegates::Private
{
	// std::invoke with the result converted to (or discarded for) RetType.
	template <typename RetType, typename CallableType, typename... Types>
	FORCEINLINE RetType InvokeAs(CallableType&& Callable, Types&&... Args)
	{
		if constexpr (std::is_void_v<RetType>)
		{
			std::invoke(std::forward<CallableType>(Callable), std::forward<Types>(Args)...);
		}
		else
		{
			return std::invoke(std::forward<CallableType>(Callable), std::forward<Types>(Args)...);
		}
	}

	// A free function or static member function.
	template <typename FuncPtrType>
	struct TStaticBinding
	{
		FuncPtrType Func;

		bool Pin() const { return true; }
		static bool IsPinned(bool) { return true; }
		const void* GetObject() const { return nullptr; }
		UObject* GetUObject() const { return nullptr; }

		template <typename RetType, typename... Types>
		RetType Invoke(bool, Types&&... Args) const { return InvokeAs<RetType>(Func, std::forward<Types>(Args)...); }
	};

	// A member function on an object the caller keeps alive.
	template <typename UserClass, typename MethodPtrType>
	struct TRawMethodBinding
	{
		UserClass* Object;
		MethodPtrType Method;

		UserClass* Pin() const { return Object; }
		static bool IsPinned(UserClass* Ptr) { return Ptr != nullptr; }
		const void* GetObject() const { return Object; }
		UObject* GetUObject() const { return nullptr; }

		template <typename RetType, typename... Types>
		RetType Invoke(UserClass* Ptr, Types&&... Args) const { return InvokeAs<RetType>(Method, Ptr, std::forward<Types>(Args)...); }
	};

	// A member function on an object held by a shared pointer; the binding keeps a weak pointer and
	// pins it for the duration of each call.
	template <typename UserClass, typename WeakPtrType, typename MethodPtrType>
	struct TSPMethodBinding
	{
		WeakPtrType Weak;
		const void* RawObject;
		MethodPtrType Method;

		auto Pin() const { return Weak.Pin(); }
		template <typename PinType>
		static bool IsPinned(const PinType& Pinned) { return Pinned.IsValid(); }
		const void* GetObject() const { return RawObject; }
		UObject* GetUObject() const { return nullptr; }

		template <typename RetType, typename PinType, typename... Types>
		RetType Invoke(const PinType& Pinned, Types&&... Args) const
		{
			return InvokeAs<RetType>(Method, static_cast<UserClass*>(Pinned.Get()), std::forward<Types>(Args)...);
		}
	};

	// A member function on an object with tracked lifetime (see TDelegateObjectTraits); held weakly.
	template <typename UserClass, typename MethodPtrType>
	struct TUObjectMethodBinding
	{
		using FTraits = TObjectTraitsFor<UserClass>;
		typename FTraits::FWeakHandle Weak;
		const void* RawObject;
		MethodPtrType Method;

		UserClass* Pin() const { return FTraits::Resolve(Weak); }
		static bool IsPinned(UserClass* Ptr) { return Ptr != nullptr; }
		const void* GetObject() const { return RawObject; }
		UObject* GetUObject() const { return AsUObject(Pin()); }

		template <typename RetType, typename... Types>
		RetType Invoke(UserClass* Ptr, Types&&... Args) const { return InvokeAs<RetType>(Method, Ptr, std::forward<Types>(Args)...); }
	};

	// Any callable object (lambda, functor); called as non-const so that mutable lambdas keep state.
	template <typename FunctorType>
	struct TLambdaBinding
	{
		mutable FunctorType Functor;

		bool Pin() const { return true; }
		static bool IsPinned(bool) { return true; }
		const void* GetObject() const { return nullptr; }
		UObject* GetUObject() const { return nullptr; }

		template <typename RetType, typename... Types>
		RetType Invoke(bool, Types&&... Args) const { return InvokeAs<RetType>(Functor, std::forward<Types>(Args)...); }
	};

	// A callable that runs only while an object with tracked lifetime is alive.
	template <typename UserClass, typename FunctorType>
	struct TWeakLambdaBinding
	{
		using FTraits = TObjectTraitsFor<UserClass>;
		typename FTraits::FWeakHandle Weak;
		const void* RawObject;
		mutable FunctorType Functor;

		UserClass* Pin() const { return FTraits::Resolve(Weak); }
		static bool IsPinned(UserClass* Ptr) { return Ptr != nullptr; }
		const void* GetObject() const { return RawObject; }
		UObject* GetUObject() const { return AsUObject(Pin()); }

		template <typename RetType, typename... Types>
		RetType Invoke(UserClass*, Types&&... Args) const { return InvokeAs<RetType>(Functor, std::forward<Types>(Args)...); }
	};

	// A callable that runs only while a shared object is alive (pinned for the call).
	template <typename WeakPtrType, typename FunctorType>
	struct TSPLambdaBinding
	{
		WeakPtrType Weak;
		const void* RawObject;
		mutable FunctorType Functor;

		auto Pin() const { return Weak.Pin(); }
		template <typename PinType>
		static bool IsPinned(const PinType& Pinned) { return Pinned.IsValid(); }
		const void* GetObject() const { return RawObject; }
		UObject* GetUObject() const { return nullptr; }

		template <typename RetType, typename PinType, typename... Types>
		RetType Invoke(const PinType&, Types&&... Args) const { return InvokeAs<RetType>(Functor, std::forward<Types>(Args)...); }
	};

	// A reflected function called by name through the handler the object module installs.
	template <typename UserClass>
	struct TUFunctionBinding
	{
		using FTraits = TObjectTraitsFor<UserClass>;
		typename FTraits::FWeakHandle Weak;
		const void* RawObject;
		FName FunctionName;

		// The object when it is alive and the handler knows the function, else nullptr.
		UObject* Pin() const
		{
			UObject* Object = AsUObject(FTraits::Resolve(Weak));
			const IDelegateUFunctionHandler* Handler = GetDelegateUFunctionHandler();
			return (Object != nullptr && Handler != nullptr && Handler->HasFunction(Object, FunctionName)) ? Object : nullptr;
		}
		static bool IsPinned(UObject* Object) { return Object != nullptr; }
		bool IsDead() const { return FTraits::Resolve(Weak) == nullptr; }
		const void* GetObject() const { return RawObject; }
		UObject* GetUObject() const { return AsUObject(FTraits::Resolve(Weak)); }
		FName GetFunctionName() const { return FunctionName; }

		template <typename RetType, typename... Types>
		RetType Invoke(UObject* Object, Types&&... Args) const
		{
			void* Arguments[sizeof...(Types) + 1] = {const_cast<void*>(static_cast<const void*>(std::addressof(Args)))..., nullptr};
			const IDelegateUFunctionHandler* Handler = GetDelegateUFunctionHandler();
			if constexpr (std::is_void_v<RetType>)
			{
				if (Handler)
				{
					Handler->Invoke(Object, FunctionName, Arguments, static_cast<int32>(sizeof...(Types)), nullptr);
				}
			}
			else
			{
				std::remove_cvref_t<RetType> Result{};
				if (Handler)
				{
					Handler->Invoke(Object, FunctionName, Arguments, static_cast<int32>(sizeof...(Types)), &Result);
				}
				return Result;
			}
		}
	};

	template <typename FuncType, typename BindingType, typename... VarTypes>
	class TDelegateInstance;

	// One binding with its payload. The payload is stored decayed and passed as lvalues after the
	// call arguments.
	template <typename RetType, typename... ArgTypes, typename BindingType, typename... VarTypes>
	class TDelegateInstance<RetType(ArgTypes...), BindingType, VarTypes...> final
		: public IBaseDelegateInstance<RetType(ArgTypes...)>
	{
	public:
		template <typename... PayloadTypes>
		explicit TDelegateInstance(BindingType&& InBinding, PayloadTypes&&... Payload)
			: Binding(std::move(InBinding))
			, Vars(std::forward<PayloadTypes>(Payload)...)
		{
		}

		bool IsSafeToExecute() const override { return BindingType::IsPinned(Binding.Pin()); }

		bool IsCompactable() const override
		{
			if constexpr (requires { Binding.IsDead(); })
			{
				return Binding.IsDead();
			}
			else
			{
				return !IsSafeToExecute();
			}
		}

		FName TryGetBoundFunctionName() const override
		{
			if constexpr (requires { Binding.GetFunctionName(); })
			{
				return Binding.GetFunctionName();
			}
			else
			{
				return NAME_None;
			}
		}
		const void* GetObjectForRemoval() const override { return Binding.GetObject(); }
		UObject* GetUObject() const override { return Binding.GetUObject(); }

		RetType Execute(ArgTypes... Args) const override
		{
			auto Pinned = Binding.Pin();
			check(BindingType::IsPinned(Pinned));
			return Call(Pinned, std::forward<ArgTypes>(Args)...);
		}

		bool ExecuteIfSafe(ArgTypes... Args) const override
		{
			auto Pinned = Binding.Pin();
			if (!BindingType::IsPinned(Pinned))
			{
				return false;
			}
			(void)Call(Pinned, std::forward<ArgTypes>(Args)...);
			return true;
		}

		IBaseDelegateInstance<RetType(ArgTypes...)>* Clone() const override { return new TDelegateInstance(*this); }

	private:
		TDelegateInstance(const TDelegateInstance&) = default;

		template <typename PinType>
		RetType Call(PinType& Pinned, ArgTypes&&... Args) const
		{
			return std::apply(
				[&](auto&... Payload) -> RetType
				{ return Binding.template Invoke<RetType>(Pinned, std::forward<ArgTypes>(Args)..., Payload...); },
				Vars);
		}

		BindingType Binding;
		mutable std::tuple<VarTypes...> Vars;
	};
}
