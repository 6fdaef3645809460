#pragma once

#include <string>

// PostgreSQL's client library, loaded at run time (PqLibraryName) the first time it is asked
// for and kept for the rest of the run: a station without a database needs none of it. Only the
// calls this program makes are declared here, from the library's documented interface.
struct PqLibrary {
    struct Conn;    // a connection (PGconn)
    struct Result;  // the result of a statement (PGresult)
    using Oid = unsigned int;

    // PQstatus
    static constexpr int kConnectionOk = 0;
    // PQresultStatus
    static constexpr int kCommandOk = 1;
    static constexpr int kTuplesOk = 2;
    // PQresultErrorField: the SQLSTATE code
    static constexpr int kDiagSqlState = 'C';

    Conn* (*PQconnectdbParams)(const char* const* keywords, const char* const* values,
                               int expandDbname) = nullptr;
    int (*PQstatus)(const Conn* conn) = nullptr;
    char* (*PQerrorMessage)(const Conn* conn) = nullptr;
    void (*PQfinish)(Conn* conn) = nullptr;
    Result* (*PQexecParams)(Conn* conn, const char* command, int nParams, const Oid* paramTypes,
                            const char* const* paramValues, const int* paramLengths,
                            const int* paramFormats, int resultFormat) = nullptr;
    int (*PQresultStatus)(const Result* res) = nullptr;
    char* (*PQresultErrorMessage)(const Result* res) = nullptr;
    char* (*PQresultErrorField)(const Result* res, int fieldCode) = nullptr;
    char* (*PQcmdTuples)(Result* res) = nullptr;
    int (*PQntuples)(const Result* res) = nullptr;
    int (*PQnfields)(const Result* res) = nullptr;
    char* (*PQgetvalue)(const Result* res, int row, int column) = nullptr;
    int (*PQgetisnull)(const Result* res, int row, int column) = nullptr;
    void (*PQclear)(Result* res) = nullptr;

    // The library of this run, loaded once (safe from any thread); null with the reason in
    // `error` when it is missing or lacks a call.
    static const PqLibrary* Get(std::string& error);
};
