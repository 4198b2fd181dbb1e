#pragma once

#include <QMetaObject>
#include <QObject>

#include <type_traits>
#include <utility>

#include "platform/ui/application.h"

namespace korvanex {

// Connects `signal` of `sender` to a window's event handler, run through
// Application::runHandler: a failure escaping the handler shows the error box before it can
// unwind through the toolkit. `handler` is a member function of `receiver` without
// parameters, or a callable taking the signal's arguments or none. The connection ends with
// `receiver`.
template <typename Sender, typename Signal, typename Receiver, typename Handler>
QMetaObject::Connection connectHandler(Sender* sender, Signal signal, Receiver* receiver,
                                       Handler handler) {
    return QObject::connect(
        sender, signal, receiver, [receiver, handler](auto&&... arguments) -> void {
            Application::runHandler([&] {
                if constexpr (std::is_member_function_pointer_v<Handler>)
                    (receiver->*handler)();
                else if constexpr (std::is_invocable_v<const Handler&, decltype(arguments)...>)
                    handler(std::forward<decltype(arguments)>(arguments)...);
                else
                    handler();
            });
        });
}

}  // namespace korvanex
