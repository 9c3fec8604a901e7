// Type-erased callables: TFunction (copyable), TUniqueFunction (move-only, so it can hold
// move-only captures) and TFunctionRef (a non-owning reference to a callable).
#pragma once

#include "CoreTypes.h"
#include "Templates/UnrealTemplate.h"

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

// Stores or refers to a callable behind a fixed signature. TFunction and TUniqueFunction both wrap
// a TFunctionStorage, a 32-byte buffer plus a pointer to a static table of operations generated
// for the bound type; a null table pointer means unset. Binding places the callable in the buffer
// or on the heap, and calls, moves, copies and destruction then go through the table. The storage
// has no destructor of its own, so the wrappers must call Reset before rebinding and when they
// die. TFunctionRef owns nothing and keeps an object address with a matching call thunk.
template <typename FuncType> class TFunction;
template <typename FuncType> class TUniqueFunction;
template <typename FuncType> class TFunctionRef;

namespace UE::Core::Private::Function
{
	template <typename T> struct TIsFunctionWrapper : std::false_type {};
	template <typename F> struct TIsFunctionWrapper<TFunction<F>> : std::true_type {};
	template <typename F> struct TIsFunctionWrapper<TUniqueFunction<F>> : std::true_type {};
	template <typename F> struct TIsFunctionWrapper<TFunctionRef<F>> : std::true_type {};

	inline constexpr size_t InlineSize = 32;
	inline constexpr size_t InlineAlign = 16;

	// A callable goes into the buffer if it fits and moves without throwing, because MoveFrom is
	// noexcept. A lambda capturing two 8-byte pointers takes 16 bytes and stays inline; one
	// capturing a 40-byte struct goes to the heap.
	template <typename F>
	inline constexpr bool bStoredInline = sizeof(F) <= InlineSize && alignof(F) <= InlineAlign && std::is_nothrow_move_constructible_v<F>;

	// Detects callables that are empty themselves, so that wrapping a null function pointer or an
	// unset TFunction gives an unset wrapper instead of one that fails when called.
	template <typename F>
	bool IsNullCallable(const F& Func)
	{
		if constexpr (std::is_pointer_v<F> || std::is_member_pointer_v<F>)
		{
			return Func == nullptr;
		}
		else if constexpr (TIsFunctionWrapper<F>::value)
		{
			return !Func;
		}
		else
		{
			return false;
		}
	}

	template <typename R, typename... ParamTypes>
	struct TOps
	{
		R (*Invoke)(void* Storage, ParamTypes&&... Params);
		void (*MoveTo)(void* Dest, void* Src); // moves Src's callable into Dest and destroys Src's
		void (*CopyTo)(void* Dest, const void* Src);
		void (*Destroy)(void* Storage);
	};

	// Implements the table for one stored type F. For an inline F the storage holds the object;
	// otherwise it holds an F* to a heap object, and each operation must make the same choice as
	// Bind.
	template <typename F, typename R, typename... ParamTypes>
	struct TOpsFor
	{
		static F* Get(void* Storage)
		{
			if constexpr (bStoredInline<F>)
			{
				return std::launder(reinterpret_cast<F*>(Storage));
			}
			else
			{
				return *reinterpret_cast<F**>(Storage);
			}
		}

		static R Invoke(void* Storage, ParamTypes&&... Params)
		{
			if constexpr (std::is_void_v<R>)
			{
				// Drops whatever the callable returns, so a functor returning int can be bound to
				// a void signature.
				std::invoke(*Get(Storage), static_cast<ParamTypes&&>(Params)...);
			}
			else
			{
				return std::invoke(*Get(Storage), static_cast<ParamTypes&&>(Params)...);
			}
		}

		// A heap callable changes hands by copying its pointer, so its address stays the same
		// across moves.
		static void MoveTo(void* Dest, void* Src)
		{
			if constexpr (bStoredInline<F>)
			{
				F* SrcObj = Get(Src);
				::new (Dest) F(static_cast<F&&>(*SrcObj));
				SrcObj->~F();
			}
			else
			{
				*reinterpret_cast<F**>(Dest) = *reinterpret_cast<F**>(Src);
				*reinterpret_cast<F**>(Src) = nullptr;
			}
		}

		static void CopyTo(void* Dest, const void* Src)
		{
			if constexpr (std::is_copy_constructible_v<F>)
			{
				const F* SrcObj = Get(const_cast<void*>(Src));
				if constexpr (bStoredInline<F>)
				{
					::new (Dest) F(*SrcObj);
				}
				else
				{
					*reinterpret_cast<F**>(Dest) = new F(*SrcObj);
				}
			}
			else
			{
				(void)Dest;
				(void)Src;
				// Ops names CopyTo for move-only types too, so this branch must compile for them;
				// TUniqueFunction deletes its copy operations and so never gets here.
				checkNoEntry();
			}
		}

		static void Destroy(void* Storage)
		{
			if constexpr (bStoredInline<F>)
			{
				Get(Storage)->~F();
			}
			else
			{
				delete *reinterpret_cast<F**>(Storage);
			}
		}

		static constexpr TOps<R, ParamTypes...> Ops = {&Invoke, &MoveTo, &CopyTo, &Destroy};
	};

	template <typename FuncType, bool bCopyable> class TFunctionStorage;

	template <typename R, typename... ParamTypes, bool bCopyable>
	class TFunctionStorage<R(ParamTypes...), bCopyable>
	{
	public:
		TFunctionStorage() = default;

		// Expects unbound storage, since it overwrites the buffer without destroying anything. A
		// null callable leaves Ops null.
		template <typename FunctorType>
		void Bind(FunctorType&& Functor)
		{
			using F = std::decay_t<FunctorType>;
			if (IsNullCallable(Functor))
			{
				return;
			}
			if constexpr (bStoredInline<F>)
			{
				::new (static_cast<void*>(Storage)) F(Forward<FunctorType>(Functor));
			}
			else
			{
				*reinterpret_cast<F**>(Storage) = new F(Forward<FunctorType>(Functor));
			}
			// Set last, so a functor constructor that throws leaves the storage unbound.
			Ops = &TOpsFor<F, R, ParamTypes...>::Ops;
		}

		void CopyFrom(const TFunctionStorage& Other)
		{
			if (Other.Ops)
			{
				Other.Ops->CopyTo(Storage, Other.Storage);
				Ops = Other.Ops;
			}
		}

		void MoveFrom(TFunctionStorage& Other) noexcept
		{
			if (Other.Ops)
			{
				Other.Ops->MoveTo(Storage, Other.Storage);
				Ops = Other.Ops;
				// The callable now lives here, so Other must not destroy it again.
				Other.Ops = nullptr;
			}
		}

		void Reset()
		{
			if (Ops)
			{
				const TOps<R, ParamTypes...>* OldOps = Ops;
				// Cleared before the destructor runs, so a callable that reaches back to this
				// storage while dying finds it unbound.
				Ops = nullptr;
				OldOps->Destroy(Storage);
			}
		}

		bool IsBound() const { return Ops != nullptr; }

		R Call(ParamTypes... Params) const
		{
			if (UNLIKELY(!Ops))
			{
				::UE::Core::Private::OnAssertionFailed("function is set", __FILE__, __LINE__, "calling an unset function");
			}
			// The const_cast lets a const wrapper run a callable that changes its own captures.
			// ParamTypes&& passes by-value parameters on as rvalues and keeps lvalue references as
			// they are.
			return Ops->Invoke(const_cast<unsigned char*>(Storage), static_cast<ParamTypes&&>(Params)...);
		}

	private:
		alignas(InlineAlign) unsigned char Storage[InlineSize];
		const TOps<R, ParamTypes...>* Ops = nullptr;
	};

	// Self and nullptr_t are excluded so that the copy, move and null constructors handle them
	// instead of the template. The call is tested on an lvalue F because Invoke calls the stored
	// object that way.
	template <typename F, typename Self, typename R, typename... ParamTypes>
	inline constexpr bool bAcceptsFunctor = !std::is_same_v<std::decay_t<F>, Self> && !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
		std::is_invocable_r_v<R, std::decay_t<F>&, ParamTypes...>;
}

template <typename R, typename... ParamTypes>
class TFunction<R(ParamTypes...)>
{
public:
	TFunction() = default;
	TFunction(std::nullptr_t) {}

	// The copy test is asked only of functors that are not a TFunction of this type: asked of this
	// type itself, it would need this constructor's own answer (clang refuses the recursion).
	template <typename FunctorType,
		std::enable_if_t<std::conjunction_v<std::bool_constant<UE::Core::Private::Function::bAcceptsFunctor<FunctorType, TFunction, R, ParamTypes...>>,
			std::is_copy_constructible<std::decay_t<FunctorType>>>, int> = 0>
	TFunction(FunctorType&& Functor)
	{
		Impl.Bind(Forward<FunctorType>(Functor));
	}

	TFunction(const TFunction& Other) { Impl.CopyFrom(Other.Impl); }
	TFunction(TFunction&& Other) noexcept { Impl.MoveFrom(Other.Impl); }
	~TFunction() { Impl.Reset(); }

	TFunction& operator=(const TFunction& Other)
	{
		if (this != &Other)
		{
			// Copied before the old callable is destroyed, so a copy that throws leaves this
			// function unchanged.
			TFunction Copy(Other);
			Impl.Reset();
			Impl.MoveFrom(Copy.Impl);
		}
		return *this;
	}

	TFunction& operator=(TFunction&& Other) noexcept
	{
		// Without this test a self-move would destroy the callable before moving it.
		if (this != &Other)
		{
			Impl.Reset();
			Impl.MoveFrom(Other.Impl);
		}
		return *this;
	}

	TFunction& operator=(std::nullptr_t)
	{
		Impl.Reset();
		return *this;
	}

	template <typename FunctorType,
		std::enable_if_t<UE::Core::Private::Function::bAcceptsFunctor<FunctorType, TFunction, R, ParamTypes...> &&
			std::is_copy_constructible_v<std::decay_t<FunctorType>>, int> = 0>
	TFunction& operator=(FunctorType&& Functor)
	{
		*this = TFunction(Forward<FunctorType>(Functor));
		return *this;
	}

	R operator()(ParamTypes... Params) const { return Impl.Call(static_cast<ParamTypes&&>(Params)...); }

	explicit operator bool() const { return Impl.IsBound(); }
	bool IsSet() const { return Impl.IsBound(); }
	void Reset() { Impl.Reset(); }
	void CheckCallable() const { check(Impl.IsBound()); }

	friend bool operator==(const TFunction& F, std::nullptr_t) { return !F; }
	friend bool operator!=(const TFunction& F, std::nullptr_t) { return (bool)F; }

private:
	UE::Core::Private::Function::TFunctionStorage<R(ParamTypes...), true> Impl;
};

template <typename R, typename... ParamTypes>
class TUniqueFunction<R(ParamTypes...)>
{
public:
	TUniqueFunction() = default;
	TUniqueFunction(std::nullptr_t) {}

	// A TFunction passed here is stored as an ordinary functor; its 32 bytes of storage and a
	// pointer are padded to 48, so it goes to the heap. An unset one leaves this unset.
	template <typename FunctorType,
		std::enable_if_t<UE::Core::Private::Function::bAcceptsFunctor<FunctorType, TUniqueFunction, R, ParamTypes...>, int> = 0>
	TUniqueFunction(FunctorType&& Functor)
	{
		// An lvalue would have to be copied, so the mistake is reported here rather than deep
		// inside Bind.
		static_assert(!std::is_lvalue_reference_v<FunctorType> || std::is_copy_constructible_v<std::decay_t<FunctorType>>,
			"a move-only functor must be moved into a TUniqueFunction");
		Impl.Bind(Forward<FunctorType>(Functor));
	}

	TUniqueFunction(const TUniqueFunction&) = delete;
	TUniqueFunction& operator=(const TUniqueFunction&) = delete;
	TUniqueFunction(TUniqueFunction&& Other) noexcept { Impl.MoveFrom(Other.Impl); }
	~TUniqueFunction() { Impl.Reset(); }

	TUniqueFunction& operator=(TUniqueFunction&& Other) noexcept
	{
		if (this != &Other)
		{
			Impl.Reset();
			Impl.MoveFrom(Other.Impl);
		}
		return *this;
	}

	TUniqueFunction& operator=(std::nullptr_t)
	{
		Impl.Reset();
		return *this;
	}

	template <typename FunctorType,
		std::enable_if_t<UE::Core::Private::Function::bAcceptsFunctor<FunctorType, TUniqueFunction, R, ParamTypes...>, int> = 0>
	TUniqueFunction& operator=(FunctorType&& Functor)
	{
		*this = TUniqueFunction(Forward<FunctorType>(Functor));
		return *this;
	}

	R operator()(ParamTypes... Params) const { return Impl.Call(static_cast<ParamTypes&&>(Params)...); }

	explicit operator bool() const { return Impl.IsBound(); }
	bool IsSet() const { return Impl.IsBound(); }
	void Reset() { Impl.Reset(); }
	void CheckCallable() const { check(Impl.IsBound()); }

	friend bool operator==(const TUniqueFunction& F, std::nullptr_t) { return !F; }
	friend bool operator!=(const TUniqueFunction& F, std::nullptr_t) { return (bool)F; }

private:
	UE::Core::Private::Function::TFunctionStorage<R(ParamTypes...), false> Impl;
};

// Refers to a callable owned elsewhere; valid only while that callable lives (typically a
// parameter type for callbacks used during the call).
template <typename R, typename... ParamTypes>
class TFunctionRef<R(ParamTypes...)>
{
public:
	// Excluding TFunctionRef makes a copy refer to the original callable rather than to the other
	// reference, which may die first.
	template <typename FunctorType,
		std::enable_if_t<!std::is_same_v<std::decay_t<FunctorType>, TFunctionRef> &&
			std::is_invocable_r_v<R, std::remove_reference_t<FunctorType>&, ParamTypes...>, int> = 0>
	TFunctionRef(FunctorType&& Functor)
	{
		using F = std::remove_reference_t<FunctorType>;
		if constexpr (std::is_function_v<F>)
		{
			// A function is not an object, so its own address is stored and cast back in the
			// thunk.
			Object = reinterpret_cast<void*>(&Functor);
			Callable = [](void* Obj, ParamTypes&&... Params) -> R {
				return std::invoke(reinterpret_cast<F*>(Obj), static_cast<ParamTypes&&>(Params)...);
			};
		}
		else
		{
			check(!UE::Core::Private::Function::IsNullCallable(Functor));
			// F keeps any const of the functor, so the thunk restores the constness removed here;
			// std::addressof ignores an overloaded operator&.
			Object = const_cast<void*>(static_cast<const void*>(std::addressof(Functor)));
			Callable = [](void* Obj, ParamTypes&&... Params) -> R {
				return std::invoke(*static_cast<F*>(Obj), static_cast<ParamTypes&&>(Params)...);
			};
		}
	}

	TFunctionRef(const TFunctionRef&) = default;
	TFunctionRef& operator=(const TFunctionRef&) = delete;

	R operator()(ParamTypes... Params) const { return Callable(Object, static_cast<ParamTypes&&>(Params)...); }

private:
	void* Object = nullptr;
	R (*Callable)(void*, ParamTypes&&...) = nullptr;
};
