#include "record/PqLibrary.h"

#include "platform/PqLibraryName.h"
#include "platform/SharedLibrary.h"

#include <memory>
#include <mutex>

namespace {

template <typename Fn>
void Resolve(const SharedLibrary& library, const char* name, Fn& target, std::string& missing) {
    target = reinterpret_cast<Fn>(library.symbol(name));
    if (target == nullptr) missing += missing.empty() ? name : std::string(", ") + name;
}

struct Loaded {
    SharedLibrary library;
    PqLibrary calls;
    std::string error;
    bool ok = false;
};

Loaded& LoadOnce() {
    // Never unloaded: a shipment left running at the program's end may still be inside it.
    static Loaded& loaded = *new Loaded;
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string name = PqLibraryName();
        std::string why;
        if (!loaded.library.load(name, why)) {
            loaded.error = "PostgreSQL's client library " + name + " cannot be loaded (" + why + ")";
            return;
        }
        PqLibrary& c = loaded.calls;
        std::string missing;
        Resolve(loaded.library, "PQconnectdbParams", c.PQconnectdbParams, missing);
        Resolve(loaded.library, "PQstatus", c.PQstatus, missing);
        Resolve(loaded.library, "PQerrorMessage", c.PQerrorMessage, missing);
        Resolve(loaded.library, "PQfinish", c.PQfinish, missing);
        Resolve(loaded.library, "PQexecParams", c.PQexecParams, missing);
        Resolve(loaded.library, "PQresultStatus", c.PQresultStatus, missing);
        Resolve(loaded.library, "PQresultErrorMessage", c.PQresultErrorMessage, missing);
        Resolve(loaded.library, "PQresultErrorField", c.PQresultErrorField, missing);
        Resolve(loaded.library, "PQcmdTuples", c.PQcmdTuples, missing);
        Resolve(loaded.library, "PQntuples", c.PQntuples, missing);
        Resolve(loaded.library, "PQnfields", c.PQnfields, missing);
        Resolve(loaded.library, "PQgetvalue", c.PQgetvalue, missing);
        Resolve(loaded.library, "PQgetisnull", c.PQgetisnull, missing);
        Resolve(loaded.library, "PQclear", c.PQclear, missing);
        if (!missing.empty()) {
            loaded.error = "PostgreSQL's client library " + name + " lacks " + missing;
            return;
        }
        loaded.ok = true;
    });
    return loaded;
}

}  // namespace

const PqLibrary* PqLibrary::Get(std::string& error) {
    Loaded& loaded = LoadOnce();
    if (!loaded.ok) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.calls;
}
