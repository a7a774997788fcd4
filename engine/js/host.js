// host.js -- injected by the page host into every page it serves from this://app/:
// `view` (the program's native methods) and `host` (the engine's facilities).
//
// Pages do not include this file; the host adds it before any of the page's own scripts run,
// so `view` and `host` exist from the first line of every page script. Pages loaded from any
// other address get neither.
//
// Every call below that returns a Promise goes to the program and back; the program answers
// one call at a time, in order. Geometry is in CSS pixels of the page at zoom 1, which are
// the toolkit's logical pixels (so at GDK_SCALE=2 one CSS pixel is two device pixels).
// Paths are plain absolute file-system paths in UTF-8 ("/home/a/Documents/x.pptx").
'use strict';

(() => {
    const channel = window.webkit?.messageHandlers?.mendora;
    if (!channel || window.host) {
        return;
    }

    // One message handler carries {method, params}; the reply is a plain value.
    const send = (method, params = {}) => channel.postMessage({ method, params });

    // The one simple conversion of an argument (see engine/include/engine/Value.h): whole
    // 32-bit numbers stay numbers, strings stay strings, undefined stays undefined, anything
    // else becomes its text (other numbers in decimal, true/false, null as the empty text).
    const toArgument = (value) => {
        if (value === undefined) {
            return { kind: 'u' };
        }
        if (typeof value === 'number' && Number.isInteger(value) && value === (value | 0)) {
            return { kind: 'i', value };
        }
        if (typeof value === 'string') {
            return { kind: 's', value };
        }
        return { kind: 's', value: value === null ? '' : String(value) };
    };

    const callNative = (name, args) =>
        send('native', { name, args: args.map(toArgument) }).then((reply) =>
            reply === null ? undefined : reply);

    /**
     * The program's native methods: `view.Name(arg, ...)` returns a Promise of the method's
     * result (a number, a string, or undefined). A call the program does not handle (a name
     * it does not know, letter case included, or a wrong number of arguments) rejects with
     * an Error. In a message box or popup window `view` reaches the methods of the main
     * window that opened it.
     * @type {Object<string, function(...*): Promise<(number|string|undefined)>>}
     */
    const view = new Proxy(Object.create(null), {
        get: (_target, name) =>
            typeof name === 'string' ? (...args) => callNative(name, args) : undefined,
    });

    const closingHandlers = [];
    const parameters = window.__mendoraWindowParameters;

    const host = Object.freeze({
        /**
         * The parameters the opener gave `host.dialog` or `host.popup` for this window;
         * null in the main window.
         * @type {*}
         */
        parameters,

        /**
         * Shows the system file chooser, modal to this window.
         * @param {Object} options
         * @param {'open'|'save'} options.mode
         * @param {string} [options.filter] pairs "Name|pattern;pattern|Name|pattern", e.g.
         *     "Microsoft PowerPoint (*.pptx)|*.pptx"; patterns match without letter case.
         * @param {string} [options.defaultExtension] added to a saved name that has none,
         *     e.g. "pptx" (no dot).
         * @param {string} [options.initialFolder] path of the folder shown first.
         * @param {string} [options.suggestedName] file name filled in (save mode).
         * @param {string} [options.caption] the dialog's title; empty gives the system's.
         * @returns {Promise<(string|null)>} a "file://" address, or null when cancelled.
         *     In a test build driven by a test, no dialog is shown: the test answers (see
         *     engine/TestHooks.h).
         */
        selectFile: (options) => send('selectFile', options),

        /**
         * Converts a "file://" address to a path ("file:///a%20b/c.pptx" -> "/a b/c.pptx").
         * @param {string} address
         * @returns {string}
         */
        pathFromAddress: (address) => decodeURIComponent(new URL(address).pathname),

        /**
         * Converts a path to a "file://" address.
         * @param {string} path
         * @returns {string}
         */
        addressFromPath: (path) =>
            'file://' + path.split('/').map(encodeURIComponent).join('/'),

        /** @returns {Promise<string>} the user's Documents folder (no trailing "/"). */
        documentsFolder: () => send('documentsFolder'),

        /**
         * The program's output folder for a display name: $XDG_DATA_HOME (else
         * ~/.local/share) + "/" + displayName + "/". Nothing is created.
         * @param {string} displayName
         * @returns {Promise<string>} the path, ending in "/".
         */
        outputFolder: (displayName) => send('outputFolder', { displayName }),

        /**
         * The data installed with the program: "<prefix>/share/mendora/" for a program in
         * "<prefix>/bin/" (in a build tree, the build's own copy beside the program's folder).
         * @returns {Promise<string>} the path, ending in "/", or "" when it cannot be told.
         */
        programDataFolder: () => send('programDataFolder'),

        /**
         * @param {string} path
         * @returns {Promise<boolean>} true when a regular file (links followed) is there.
         */
        fileExists: (path) => send('fileExists', { path }),

        /**
         * @param {string} path
         * @returns {Promise<boolean>} true when a folder (links followed) is there.
         */
        folderExists: (path) => send('folderExists', { path }),

        /**
         * The work area of the monitor this window is on (the monitor without panels).
         * @returns {Promise<{x: number, y: number, width: number, height: number}>}
         */
        workArea: () => send('workArea'),

        /**
         * This window's position and size.
         * @returns {Promise<{x: number, y: number, width: number, height: number}>}
         */
        windowBox: () => send('windowBox'),

        /**
         * Moves this window, and sizes it when width and height are given.
         * @param {number} x
         * @param {number} y
         * @param {number} [width]
         * @param {number} [height]
         * @returns {Promise<void>}
         */
        move: (x, y, width, height) => send('move', { x, y, width, height }),

        /**
         * Sets this window's smallest size.
         * @param {number} width
         * @param {number} height
         * @returns {Promise<void>}
         */
        setMinimumSize: (width, height) => send('setMinimumSize', { width, height }),

        /**
         * Sets this window's title (the task bar's text; the windows have no title bar).
         * @param {string} title
         * @returns {Promise<void>}
         */
        setTitle: (title) => send('setTitle', { title }),

        /**
         * Makes `element` the window's caption: pressing the primary button on it (not on a
         * button, link or form field inside it) drags the window.
         * @param {Element} element
         */
        captionDrag: (element) => {
            element.addEventListener('mousedown', (event) => {
                if (event.button !== 0 || event.target.closest('button, a, input, select')) {
                    return;
                }
                event.preventDefault();
                send('beginMoveDrag', { x: event.screenX, y: event.screenY });
            });
        },

        /** Minimises this window. @returns {Promise<void>} */
        minimize: () => send('minimize'),

        /**
         * Closes this window: runs its closing handlers first (see onClosing), then the
         * window goes. In a message box or popup, `answer` becomes the answer of the
         * opener's host.dialog / host.popup Promise.
         * @param {*} [answer] a string, number, boolean or null.
         * @returns {Promise<void>}
         */
        close: (answer) => send('close', { answer: answer === undefined ? null : answer,
                                           answered: answer !== undefined }),

        /**
         * Adds a closing handler. However the window is asked to close (host.close, the
         * window manager, a test driver), every handler runs, in the order added, and the
         * window stays until the Promises they return have settled (30 s at most).
         * @param {function(): (void|Promise<void>)} handler
         */
        onClosing: (handler) => {
            closingHandlers.push(handler);
        },

        /**
         * Opens a file or an address with the program the desktop associates with it (the
         * default browser for http and https). Only http, https and mailto addresses, the help
         * page installed with the program, and a file the user chose in a save dialog of this
         * run are opened; anything else answers false. In a test build driven by a test, nothing
         * is opened: the request is logged for the test (see engine/TestHooks.h).
         * @param {string} target a path or an address.
         * @returns {Promise<boolean>} false when it is refused or nothing could open it.
         */
        openExternal: (target) => send('openExternal', { target }),

        /**
         * Opens a modal dialog window from the archive: frameless, centred on this window,
         * which takes no input until the dialog closes.
         * @param {Object} options
         * @param {string} options.url the page, relative to this page ("../msgbox.htm").
         * @param {*} [options.parameters] given to the dialog as host.parameters (anything
         *     JSON can carry).
         * @param {number} [options.width] first size; the dialog may size itself later.
         * @param {number} [options.height]
         * @returns {Promise<*>} the answer given to host.close in the dialog; undefined when it
         *     closed without one.
         */
        dialog: (options) => openWindow(options, true),

        /**
         * Opens a popup window from the archive: like dialog, but not modal (this window keeps
         * taking input unless the page disables itself). The Promise settles when it closes.
         * @param {Object} options the same as for dialog.
         * @returns {Promise<*>}
         */
        popup: (options) => openWindow(options, false),

        /**
         * Sets the handler of files the user opens with the program: the path given on the
         * command line, one handed over by a second start, one dropped on the window. Files
         * that came before the handler was set are handed to it at once, in order.
         * @param {function(string): void} handler gets the file's path.
         */
        onOpenFile: (handler) => {
            window.__mendoraOpenFile = handler;
            send('takeOpenedFiles').then((paths) => (paths ?? []).forEach((p) => handler(p)));
        },

        /**
         * Tells the host that the start page is ready (call it at the end of the page's
         * ready handler). The benchmark measures start-up up to this call.
         * @returns {Promise<void>}
         */
        ready: () => send('ready'),
    });

    function openWindow(options, modal) {
        const url = new URL(options.url, document.baseURI).href;
        const params = JSON.stringify(options.parameters === undefined ? null : options.parameters);
        return send('openWindow', {
            url, modal, parameters: params,
            width: options.width ?? 0, height: options.height ?? 0,
        }).then((reply) => (reply && reply.answered ? reply.answer : undefined));
    }

    // Called by the host when the window is asked to close; the host waits for the result.
    async function runClosingHandlers() {
        for (const handler of closingHandlers) {
            try {
                await handler();
            } catch (error) {
                console.error('closing handler failed:', error);
            }
        }
        return true;
    }

    Object.defineProperty(window, 'view', { value: view, enumerable: true });
    Object.defineProperty(window, 'host', { value: host, enumerable: true });
    Object.defineProperty(window, '__mendoraRunClosingHandlers', { value: runClosingHandlers });
})();
